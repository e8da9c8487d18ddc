// The .bsc file byte for byte: header, code, constants behind the code, trailer,
// resolved references and page breaks.
#include "compiler/tests/compile_fixture.h"

#include <filesystem>

#include "compiler/code_buffer.h"
#include "compiler/compile_driver.h"
#include "platform/byte_file.h"
#include "platform/show_message.h"

namespace {

// The 64 fixed header bytes of a program named "prog".
std::string header_of_prog() {
    std::string h = "1000" + hex(reinterpret_cast<const uint8_t*>("prog"), 4);
    h += std::string(2 * (32 - 4), '0');
    h += hex(reinterpret_cast<const uint8_t*>("KOV LTD."), 8) + std::string(2 * 12, '0');
    h += std::string(2 * 8, '0') + "1000";
    return h;
}

struct Golden {
    const char* source;
    const char* after_header; // from offset 0x40, hex with blanks
};

TEST(BscFile, GoldenBytes) {
    const Golden cases[] = {
        // END alone: 79 bytes.
        {"END\n", "0000 07000000 0000 000000  11 5C  0000"},
        // The literal follows OP_ENDPROG; its address is patched into the MOV.
        {"PRINT \"AB\"\nEND\n",
         "0000 1D000000 0000 000000  51 FCFF FAFF 006000 0000  28 0600 FCFF 0000 FFFF  11 5C"
         "  414200  0000"},
        // Temporaries lie behind the variables once the main program ends.
        {"N = 1\nPRINT N + 1\nEND\n",
         "0000 24000000 0000 000000  51 FDFF FBFF0100 0000  39 FDFF FBFF0100 0000 0200"
         "  28 0600 FDFF 0200 FFFF  11 5C  0000"},
        // Labels: one forward, resolved at the end, one backward, written at once.
        {"10 GOTO 20\n20 GOTO 10\nEND\n",
         "0000 0F000000 0000 000000  1E 004F00  1E 004B00  11 5C  0000"},
        {"GOTO DONE\nBACK:\nGOSUB BACK\nDONE:\nEND\n",
         "0000 0F000000 0000 000000  1E 005300  1D 004F00  11 5C  0000"},
    };
    for (const Golden& c : cases) {
        CompileOutcome out = compile_source(c.source);
        EXPECT_EQ(out.message, "编译成功!") << c.source;
        EXPECT_EQ(hex(out.bsc.data(), out.bsc.size()), header_of_prog() + squeeze(c.after_header))
            << c.source;
    }
    EXPECT_EQ(compile_source("END\n").bsc.size(), 79u);
}

TEST(BscFile, FailedCompileLeavesAnEmptyFileAndTheNextStartsClean) {
    TempDir dir;
    write_whole_file(dir.file("bad.bas"), "A = 1\nGOTO 99\nPRINT 1,\nEND\n", 27);
    write_whole_file(dir.file("good.bas"), "END\n", 4);
    std::string shown;
    MessageSink previous = set_message_sink([&](const std::string& text) { shown = text; });
    compile_file(dir.file("bad.bas"), dir.file("prog.bsc"));
    EXPECT_EQ(shown, "第3行:print语句出错");
    EXPECT_TRUE(std::filesystem::exists(dir.file("prog.bsc")));
    EXPECT_EQ(std::filesystem::file_size(dir.file("prog.bsc")), 0u);
    compile_file(dir.file("good.bas"), dir.file("prog.bsc"));
    set_message_sink(previous);
    EXPECT_EQ(shown, "编译成功!");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_whole_file(dir.file("prog.bsc"), bytes));
    EXPECT_EQ(hex(bytes.data(), bytes.size()),
              header_of_prog() + squeeze("0000 07000000 0000 000000 11 5C 0000"));
}

TEST(BscFile, LongProgramNamesAreCutWhole) {
    TempDir dir;
    write_whole_file(dir.file("p.bas"), "END\n", 4);
    std::string name = std::string(30, 'n') + "\xB0\xA1" + "x";
    set_message_sink([](const std::string&) {});
    compile_file(dir.file("p.bas"), dir.file(name + ".bsc"));
    set_message_sink({});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_whole_file(dir.file(name + ".bsc"), bytes));
    ASSERT_EQ(bytes.size(), 79u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[2])), std::string(30, 'n'));
}

TEST(BscFile, ProgramNameIsStoredAsGb2312) {
    TempDir dir;
    write_whole_file(dir.file("p.bas"), "END\n", 4);
    set_message_sink([](const std::string&) {});
    compile_file(dir.file("p.bas"), dir.file("测试.bsc"));
    set_message_sink({});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_whole_file(dir.file("测试.bsc"), bytes));
    ASSERT_EQ(bytes.size(), 79u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[2])), "\xB2\xE2\xCA\xD4");
}

struct PageCase {
    uint32_t at; // write position before the instruction
    uint8_t opcode;
    bool breaks; // a page-break jump comes first
};

TEST(PageBreaks, JumpAlwaysFitsWholeAndNeverSplitsATest) {
    const PageCase cases[] = {
        {0x3FED, OP_MOV, false}, // 15 bytes of reserve and 4 for a later jump fit exactly
        {0x3FEE, OP_MOV, true},
        {0x3FFB, OP_END, false}, // a reserve of 1 and the 4 bytes of a jump
        {0x3FFC, OP_END, true},
        {0x3FFB, OP_STOP, false}, // no reserve: its own byte counts
        {0x3FFC, OP_STOP, true},
        {0x3FF6, OP_RESTORE, false}, // its DATA-pointer record counts
        {0x3FF7, OP_RESTORE, true},
        {0x3FF1, OP_IF, false}, // a test makes room for its own jump as well
        {0x3FF2, OP_IF, true},
        {0x7FFC, OP_CLS, true}, // any page, not only the first
    };
    for (const PageCase& c : cases) {
        ASSERT_TRUE(allocate_buffer(g_codeBuffer, CODE_BUFFER_SIZE));
        g_codeBuffer.position = c.at;
        emit_op(c.opcode);
        uint32_t next_page = (c.at | 0x3FFF) + 1;
        const uint8_t* b = g_codeBuffer.bytes.get();
        if (c.breaks) {
            EXPECT_EQ(hex(b + c.at, 4),
                      "1E" + hex(std::vector<uint8_t>{uint8_t(next_page >> 14), 0, 0}.data(), 3))
                << c.at;
            EXPECT_EQ(b[next_page], c.opcode) << c.at;
            EXPECT_EQ(g_codeBuffer.position, next_page + 1) << c.at;
        } else {
            EXPECT_EQ(b[c.at], c.opcode) << c.at;
            EXPECT_EQ(g_codeBuffer.position, c.at + 1) << c.at;
        }
        release_buffers();
    }
    // The jump behind a test follows it even at the very end of the page, and
    // the next instruction still finds room for its break.
    ASSERT_TRUE(allocate_buffer(g_codeBuffer, CODE_BUFFER_SIZE));
    g_codeBuffer.position = 0x3FF1;
    emit_op(OP_IF);
    emit_word(MARK_IMMEDIATE);
    emit_word(1);
    emit_op(OP_JMP);
    EXPECT_EQ(g_codeBuffer.position, 0x3FF7u);
    g_codeBuffer.position = 0x3FFC;
    emit_op(OP_END);
    EXPECT_EQ(g_codeBuffer.bytes[0x3FFC], OP_JMP);
    EXPECT_EQ(g_codeBuffer.bytes[0x4000], OP_END);
    release_buffers();
}

TEST(PageBreaks, ACompiledProgramCrossesPages) {
    std::string source;
    for (int i = 0; i < 16400; ++i)
        source += "CLS\n";
    CompileOutcome out = compile_source(source + "END\n");
    ASSERT_EQ(out.message, "编译成功!");
    // CLS from 0x4B on; the last one that leaves room for a jump is at 0x3FFB.
    EXPECT_EQ(hex(&out.bsc[0x3FFB], 6), "051E01000005");
    EXPECT_EQ(out.bsc.size(), 0x4000u + (16400 - (0x3FFC - 0x4B)) + 2 + 2);
}

} // namespace
