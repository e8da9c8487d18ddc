/*
 * Tests load_fonts, free_fonts and the glyph lookups built on them. SetUp routes message boxes
 * into the fixture's lists, so reported errors can be checked as text and caption. TearDown frees
 * the fonts and then puts the earlier sink back. Most tests write font files into a TempDir. The
 * last test loads the built font files from HALDEN_FONT_DIR and checks their glyphs against the
 * unifont.hex file named by QUILLO_UNIFONT_HEX.
 */
#include "halden/device/font_layout.h"
#include "halden/device/fonts.h"
#include "platform/byte_file.h"
#include "platform/message_box.h"
#include "platform/testing/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class FontLoading : public ::testing::Test {
protected:
    void SetUp() override {
        // set_message_box_sink returns the sink it replaces; it is kept so that TearDown can
        // restore it.
        m_previous =
            set_message_box_sink([this](const std::string& text, const std::string& caption) {
                messages.push_back(text);
                captions.push_back(caption);
            });
    }
    void TearDown() override {
        // The global font buffers are freed so that they do not carry over into the next test.
        free_fonts();
        set_message_box_sink(m_previous);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(write_whole_file(dir.file(name), bytes.data(), bytes.size()));
    }

    TempDir dir;
    std::vector<std::string> messages, captions;

private:
    MessageBoxSink m_previous;
};

// The 8-pixel font file at its full expected size. Every byte is 0x5A, so a byte-for-byte compare
// checks the whole contents.
const std::vector<uint8_t> kFont8(kFont8FileSize, 0x5A);
const std::vector<uint8_t> kFont16(100, 0xC3); // a short file is taken as it is

} // namespace

TEST_F(FontLoading, ReadsBothFilesWholeAndFreesThem) {
    write("halden.dll", kFont8);
    write("emudict.dll", kFont16);
    load_fonts(dir.path());
    load_fonts(dir.path()); // loading again releases the first buffers
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(g_font8, nullptr);
    ASSERT_NE(g_font16, nullptr);
    // The compare uses g_font8Size and g_font16Size, so it also checks that each file was read
    // whole, whether it is short or not.
    EXPECT_EQ(std::vector<uint8_t>(g_font8, g_font8 + g_font8Size), kFont8);
    EXPECT_EQ(std::vector<uint8_t>(g_font16, g_font16 + g_font16Size), kFont16);

    free_fonts();
    EXPECT_EQ(g_font8, nullptr);
    EXPECT_EQ(g_font16, nullptr);
    // Once the fonts are freed, the glyph lookups return null.
    EXPECT_EQ(font8_glyph('A'), nullptr);
    EXPECT_EQ(font16_glyph(0x8140), nullptr);
}

TEST_F(FontLoading, AMissingFileIsReportedOnceAndEndsTheLoading) {
    write("halden.dll", kFont8);
    load_fonts(dir.path()); // emudict.dll missing: halden.dll is not tried
    EXPECT_EQ(messages, std::vector<std::string>{"Can't find dll file!"});
    EXPECT_EQ(captions, std::vector<std::string>{""});
    EXPECT_EQ(g_font16, nullptr);
    EXPECT_EQ(g_font8, nullptr);

    // The reverse case: emudict.dll loads, halden.dll is reported missing, and the 16-pixel font
    // stays loaded.
    messages.clear();
    std::filesystem::remove(dir.file("halden.dll"));
    write("emudict.dll", kFont16);
    load_fonts(dir.path());
    EXPECT_EQ(messages, std::vector<std::string>{"Can't find dll file!"});
    EXPECT_NE(g_font16, nullptr);
    EXPECT_EQ(g_font8, nullptr);
}

TEST_F(FontLoading, AFileTooLargeForMemoryLeavesThatFontNullAndLoadingGoesOn) {
    { std::ofstream(dir.file("emudict.dll")); }
    // A sparse file one byte over kMaxWholeFile takes no disk space. It is reported as "Malloc
    // failed!", yet halden.dll is still loaded after it.
    std::filesystem::resize_file(dir.file("emudict.dll"), kMaxWholeFile + 1); // sparse
    write("halden.dll", kFont8);
    load_fonts(dir.path());
    EXPECT_EQ(messages, std::vector<std::string>{"Malloc failed!"});
    EXPECT_EQ(g_font16, nullptr);
    EXPECT_NE(g_font8, nullptr);
}

namespace {

// The glyph of one character in unifont.hex, as bytes; empty when missing.
std::vector<uint8_t> unifont_glyph(const char* code) {
    // Finds the line that starts with the code and a colon, then reads the glyph bytes two hex
    // digits at a time after the colon.
    std::ifstream in(QUILLO_UNIFONT_HEX);
    std::string line, prefix = std::string(code) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::vector<uint8_t> bytes;
            // The condition i + 1 < size stops before a lone last character, so no half byte is
            // parsed.
            for (size_t i = prefix.size(); i + 1 < line.size(); i += 2)
                bytes.push_back(uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
            return bytes;
        }
    return {};
}

std::vector<uint8_t> glyph8(uint8_t code) {
    const uint8_t* g = font8_glyph(code);
    // Returns an empty vector for a null glyph, so a missing glyph compares unequal to any unifont
    // glyph.
    return g ? std::vector<uint8_t>(g, g + kFont8GlyphBytes) : std::vector<uint8_t>{};
}

std::vector<uint8_t> glyph16(uint16_t code) {
    const uint8_t* g = font16_glyph(code);
    return g ? std::vector<uint8_t>(g, g + kFont16GlyphBytes) : std::vector<uint8_t>{};
}

} // namespace

TEST_F(FontLoading, TheBuiltFontFilesCarryUnifontGlyphs) {
    load_fonts(HALDEN_FONT_DIR);
    ASSERT_TRUE(messages.empty());
    // 4096 bytes is 256 glyphs of 16 bytes. 766080 bytes is 23940 glyphs of 32 bytes, which is 126
    // leads of 190 slots each.
    EXPECT_EQ(g_font8Size, 4096u);
    EXPECT_EQ(g_font16Size, 766080u);

    EXPECT_EQ(glyph8('A'), unifont_glyph("0041"));
    EXPECT_EQ(glyph8('~'), unifont_glyph("007E"));
    const std::vector<uint8_t> blank8(16, 0);
    // Control codes and codes from 0x7F up have glyphs, but those glyphs are blank; they are not
    // null.
    for (uint8_t code : {0x00, 0x01, 0x0A, 0x7F, 0x80, 0xFF})
        EXPECT_EQ(glyph8(code), blank8) << int(code);

    EXPECT_EQ(glyph16(0xD6D0), unifont_glyph("4E2D")); // 中
    // ā (A8 A1) has a half-width glyph: centred in the cell.
    std::vector<uint8_t> narrow = unifont_glyph("0101"), centred;
    ASSERT_EQ(narrow.size(), 16u);
    // Each 8-pixel row becomes two bytes, its high half shifted right by four and its low half
    // shifted left by four, which places it in columns 4 to 11 of the 16-pixel cell.
    for (uint8_t row : narrow) {
        centred.push_back(uint8_t(row >> 4));
        centred.push_back(uint8_t(row << 4));
    }
    EXPECT_EQ(glyph16(0xA8A1), centred);
    // A user-defined slot stays blank.
    EXPECT_EQ(glyph16(0xA140), std::vector<uint8_t>(32, 0));
    // The last slot of the layout is inside the file.
    EXPECT_NE(font16_glyph(0xFEFE), nullptr);
}
