// Sources keep their code and their line ends through the editor: decoded to
// UTF-8 with '\n', encoded back byte for byte.
#include <gtest/gtest.h>

#include "halden/editing/source_file_text.h"

namespace {
struct RoundTrip {
    const char* name;
    std::string bytes;
    SourceEncoding encoding;
    LineEnd line_end;
    bool byte_order_mark;
    // Decoding bytes must give text; encoding text with the decoded format must give bytes back
    // unchanged.
    std::string text; // as the editor holds it
};

const RoundTrip ROUND_TRIPS[] = {
    {"gb2312_crlf", "PRINT \"\xC4\xE3\xBA\xC3\"\r\nEND\r\n", SourceEncoding::gb2312, LineEnd::crlf,
     false, "PRINT \"你好\"\nEND\n"},
    {"gb2312_lf", "REM \xD6\xD0\nEND", SourceEncoding::gb2312, LineEnd::lf, false, "REM 中\nEND"},
    {"utf8_crlf", "PRINT \"你好\"\r\nEND\r\n", SourceEncoding::utf8, LineEnd::crlf, false,
     "PRINT \"你好\"\nEND\n"},
    {"utf8_bom_lf", "\xEF\xBB\xBFREM x\nEND\n", SourceEncoding::utf8, LineEnd::lf, true,
     "REM x\nEND\n"},
    {"ascii_crlf", "CLS\r\nEND", SourceEncoding::gb2312, LineEnd::crlf, false, "CLS\nEND"},
    {"empty", "", SourceEncoding::gb2312, LineEnd::crlf, false, ""},
};

TEST(SourceFileText, DecodesAndEncodesBackByteForByte) {
    for (const RoundTrip& trip : ROUND_TRIPS) {
        SCOPED_TRACE(trip.name);
        DecodedSource decoded;
        ASSERT_TRUE(decode_source(trip.bytes, decoded));
        EXPECT_EQ(decoded.text, trip.text);
        EXPECT_EQ(decoded.format.encoding, trip.encoding);
        EXPECT_EQ(decoded.format.line_end, trip.line_end);
        EXPECT_EQ(decoded.format.byte_order_mark, trip.byte_order_mark);
        // None of these inputs may be flagged, since the flag means saving would change the file.
        EXPECT_FALSE(decoded.replaced_bytes);
        std::string bytes;
        EncodeProblem problem;
        ASSERT_TRUE(encode_source(decoded.text, decoded.format, bytes, problem));
        EXPECT_EQ(bytes, trip.bytes);
    }
}

TEST(SourceFileText, EditedTextTakesTheFileLineEnds) {
    DecodedSource decoded;
    // CR LF, a bare LF and a lone CR all become '\n' in the text.
    ASSERT_TRUE(decode_source("A=1\r\nB=2\nC=3\rEND", decoded));
    EXPECT_EQ(decoded.text, "A=1\nB=2\nC=3\nEND");
    std::string bytes;
    EncodeProblem problem;
    // Text added after loading is encoded like the rest, in GB2312 with CR LF.
    ASSERT_TRUE(encode_source(decoded.text + "\nPRINT \"中\"", decoded.format, bytes, problem));
    // Every line end is written as CR LF on saving, including the former LF and lone CR, which are
    // not restored.
    EXPECT_EQ(bytes, "A=1\r\nB=2\r\nC=3\r\nEND\r\nPRINT \"\xD6\xD0\"");
}

TEST(SourceFileText, ACharacterWithoutGb2312FormNamesItsLine) {
    // A default-constructed format is GB2312, which cannot hold the emoji.
    SourceFormat gb2312;
    std::string bytes;
    EncodeProblem problem;
    EXPECT_FALSE(encode_source("CLS\nPRINT \"中😀\"\nEND", gb2312, bytes, problem));
    // The line is 1-based: the emoji sits on the second line.
    EXPECT_EQ(problem.line, 2);
    EXPECT_EQ(problem.character, "😀");
    SourceFormat utf8{SourceEncoding::utf8, false, LineEnd::lf};
    // The same text passes in UTF-8, and the reused problem is not checked after success.
    EXPECT_TRUE(encode_source("PRINT \"😀\"", utf8, bytes, problem));
}

TEST(SourceFileText, BadInputIsRefusedOrMarked) {
    DecodedSource decoded;
    // The length is passed explicitly so that the bytes after the NUL are kept in the string.
    EXPECT_FALSE(decode_source(std::string("CLS\0\x01\x02", 6), decoded)); // not text
    // Bytes that are no GB2312 character are shown as U+FFFD, and said so.
    ASSERT_TRUE(decode_source("PRINT \"\xFF\xFE\"\r\n", decoded));
    EXPECT_TRUE(decoded.replaced_bytes);
    EXPECT_NE(decoded.text.find("\xEF\xBF\xBD"), std::string::npos);
    // A byte-order mark before bytes that are no UTF-8.
    ASSERT_TRUE(decode_source("\xEF\xBB\xBFPRINT \xC3\x28", decoded));
    EXPECT_EQ(decoded.format.encoding, SourceEncoding::utf8);
    EXPECT_TRUE(decoded.replaced_bytes);
    // Only the bad lead byte is replaced; the byte after it survives as its own character.
    EXPECT_EQ(decoded.text, "PRINT \xEF\xBF\xBD(");
    // A megabyte line decodes whole.
    std::string long_line(1 << 20, 'A');
    ASSERT_TRUE(decode_source(long_line, decoded));
    // The length check shows that no line-length limit cuts the text.
    EXPECT_EQ(decoded.text.size(), long_line.size());
}
} // namespace
