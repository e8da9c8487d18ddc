// .bsc files from outside: whatever their bytes, a run stays inside the image and
// the variable memory and ends with an end code.
#include "halden/cli/tests/run_fixture.h"

#include <chrono>
#include <future>
#include <random>

#include "icode/intermediate_code.h"
#include "platform/byte_file.h"

namespace {
// Little helpers to write code bytes.
struct Code {
    std::vector<uint8_t> bytes;
    Code& op(uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    Code& w(uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
        return *this;
    }
    Code& at(uint8_t page, uint16_t offset) { return op(page).w(offset); }
    // MOV of an immediate number into a destination written by the caller.
    Code& mov_imm(uint16_t value) { return op(OP_MOV).w(MARK_NUMBER).w(MARK_IMMEDIATE).w(value); }
    Code& text(size_t length, char c) {
        bytes.insert(bytes.end(), length, uint8_t(c));
        return op(0);
    }
};

struct HostileCase {
    const char* name;
    std::vector<uint8_t> code;
    uint16_t global_size;
    int exit_status;
};

const HostileCase g_cases[] = {
    {"first_instruction_at_0x4b", Code().op(OP_END).bytes, 0, 0},
    {"opcode_without_handler", Code().op(0x00).bytes, 0, 9},
    {"builtin_index_126", Code().op(OP_BUILTIN).op(0x20).bytes, 0, 9},
    // Routine 0xF4 gives index 0x52, which has no handler: the 0xB3 behind it
    // (routine 17's index, END) is never run.
    {"builtin_index_of_builtin", Code().op(OP_BUILTIN).op(0xF4).op(0xB3).bytes, 0, 9},
    {"endprog", Code().op(OP_ENDPROG).bytes, 0, 9},
    {"jump_outside_the_image", Code().op(OP_JMP).at(0x80, 0).bytes, 0, 9},
    {"call_outside_the_image", Code().op(OP_CALL).at(0xFF, 0xFFFF).bytes, 0, 9},
    {"index_past_the_memory", Code().mov_imm(0x7000).w(0).mov_imm(1).w(MARK_INDIRECT).w(0).bytes, 0,
     9},
    {"negative_index", Code().mov_imm(0x8000).w(0).mov_imm(1).w(MARK_INDIRECT).w(0).bytes, 0, 9},
    {"global_past_the_memory", Code().mov_imm(1).w(MARK_GLOBAL).w(0x23FF).bytes, 0, 9},
    {"frame_offset_past_the_memory", Code().mov_imm(1).w(0x2400).bytes, 0, 2},
    {"global_area_too_large", Code().op(OP_END).bytes, 0x2401, 2},
    {"last_number_of_the_memory", Code().mov_imm(1).w(MARK_GLOBAL).w(0x23FE).op(OP_END).bytes, 0,
     0},
    {"retproc_without_return", Code().op(OP_RETPROC).bytes, 0, 9},
    {"frame_does_not_fit", Code().op(OP_FRAME).w(0x2000).w(0x1000).w(0).at(0, 0).bytes, 0, 2},
    {"image_constant_outside",
     Code().op(OP_MOV).w(MARK_NUMBER).w(MARK_IMAGE).at(0x90, 0).w(0).bytes, 0, 9},
    // A DATA item of type byte 2 is neither a number nor a string.
    {"read_item_of_unknown_type",
     Code()
         .op(OP_FRAME)
         .w(2)
         .w(2)
         .w(1)
         .at(0, 0x5D)
         .op(OP_READ)
         .w(MARK_NUMBER)
         .w(0)
         .w(MARK_END_LIST)
         .op(OP_END)
         .op(2)
         .w(5)
         .bytes,
     0, 11},
    // STRCAT of a 600-byte image string to "AA": too long, and nothing is copied.
    {"strcat_of_a_long_image_string",
     Code()
         .mov_imm(0x4141)
         .w(0)
         .op(OP_BUILTIN)
         .op(25)
         .w(0)
         .w(MARK_IMAGE)
         .at(0, 0x5E)
         .op(OP_END)
         .text(600, 'A')
         .bytes,
     0, 3},
    {"read_without_data", Code().op(OP_READ).w(MARK_NUMBER).w(0).w(MARK_END_LIST).bytes, 0, 12},
    // (J + M x I) x E far beyond 16 bits: only the low 16 bits are kept.
    {"index_of_a_huge_element",
     Code()
         .mov_imm(0x7FFF)
         .w(0)
         .op(OP_INDEX)
         .op(4)
         .w(0)
         .w(0xFFFF)
         .w(MARK_IMMEDIATE)
         .w(0x7FFF)
         .w(0x20)
         .op(OP_END)
         .bytes,
     0, 0},
    {"index_form_unknown", Code().op(OP_INDEX).op(9).w(0).bytes, 0, 9},
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileTable : public InterpRun, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTable, EndsWithItsCode) {
    const HostileCase& c = GetParam();
    EXPECT_EQ(run_file(image(c.code, c.global_size), "", 2000).exit_status, c.exit_status);
}

INSTANTIATE_TEST_SUITE_P(Images, HostileTable, ::testing::ValuesIn(g_cases),
                         [](const auto& info) { return std::string(info.param.name); });

using HostileImage = InterpRun;

// A PRINT of 250,000 full-row strings is one instruction that draws for seconds.
// A stop request (here the run's time-out) must end it at the next item: the run
// is over in far less than the three seconds this test waits before calling it a
// hang.
TEST_F(HostileImage, StopEndsAHugePrintList) {
    const int items = 250000;
    const uint32_t text = 0x4B + 3 + items * 7 + 2 + 1; // behind the list and END
    Code code;
    code.op(OP_PRINT).w(0);
    for (int i = 0; i < items; ++i)
        code.w(MARK_STRING).w(MARK_IMAGE).at(uint8_t(text >> 14), uint16_t(text & 0x3FFF));
    code.w(MARK_END_LIST).op(OP_END).text(20, 'W');
    std::string path = image(code.bytes);
    auto run = std::async(std::launch::async, [&] { return run_file(path, "", 30); });
    ASSERT_EQ(run.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << "Stop was ignored";
    RunResult result = run.get();
    EXPECT_EQ(result.exit_status, 124);
    EXPECT_EQ(result.end_code, 0);
}

TEST_F(HostileImage, ProceduresNestAtMost48Deep) {
    Code code;
    for (int i = 0; i < 48; ++i)
        code.op(OP_FRAME).w(2).w(2).w(0).at(0, 0);
    // 48 frames fit; the flow then runs into the zeros behind the code.
    EXPECT_EQ(run_file(image(code.bytes), "", 2000).exit_status, 9);
    code.op(OP_FRAME).w(2).w(2).w(0).at(0, 0);
    EXPECT_EQ(run_file(image(code.bytes), "", 2000).exit_status, 5);
}

TEST_F(HostileImage, BuiltinOneIsStrcmp) {
    Code code;
    code.op(OP_BUILTIN).op(1).w(0).w(32).w(64);
    code.op(OP_XPRINT).w(6).w(MARK_NUMBER).w(64).w(MARK_END_LIST).op(OP_END);
    RunResult result = run_file(image(code.bytes), "", 2000);
    EXPECT_EQ(joined(result.messages), "0");
    EXPECT_EQ(result.exit_status, 0);
}

// Every prefix of a real program, and the program with bytes changed at random:
// each run ends with an end code (or is stopped) and never touches memory it
// does not own.
TEST_F(HostileImage, TruncatedAndMutatedFilesEndCleanly) {
    const char* text = "DECLARE FUNCTION F$(X, S$)\nA$ = \"AB\"\nB = 3\n1 PRINT A$; B\n"
                       "XPRINT A$ + \"C\"; B * 2\nB = B - 1\nIF B THEN GOTO 1\nLOCATE(2, 3)\n"
                       "BOX(1, 2, 30, 40)\nC = STRCMP(A$, \"A\")\nGOSUB 2\nA$ = F$(B, A$)\nEND\n"
                       "2 C$ = CHR$(65)\nRETURN\nFUNCTION F$(X, S$)\nDIM T(3)\nT(X) = X\n"
                       "F$ = S$ + CHR$(T(X))\nX = 5\nEND FUNCTION\n";
    RunResult first = run(text);
    ASSERT_EQ(first.exit_status, 0);
    std::vector<uint8_t> real;
    ASSERT_TRUE(read_whole_file(m_dir.file("p1.bsc"), real));

    auto ends_cleanly = [&](const std::vector<uint8_t>& bytes) {
        std::string path = m_dir.file("bad.bsc");
        write_whole_file(path, bytes.data(), bytes.size());
        int status = run_file(path, "", 300).exit_status;
        EXPECT_TRUE(status == 0 || (status >= 2 && status <= 12) || status == 30 || status == 124 ||
                    status == 125)
            << status;
    };
    for (size_t length = 0; length < real.size(); length += 3)
        ends_cleanly(std::vector<uint8_t>(real.begin(), real.begin() + long(length)));

    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> bytes = real;
        for (int changes = 0; changes < 4; ++changes)
            bytes[BSC_GLOBAL_SIZE + random() % (bytes.size() - BSC_GLOBAL_SIZE)] =
                uint8_t(random());
        ends_cleanly(bytes);
    }
    for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> bytes(BSC_CODE_START + random() % 200);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        ends_cleanly(bytes);
    }
}
} // namespace
