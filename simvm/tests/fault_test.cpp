#include "simvm/tests/machine_fixture.h"

#include <regex>

namespace {

using FaultTest = MachineTest;

// Every fault halts the run, with one line naming the instruction's offset, and
// the run then ends as after an exit.
TEST_F(FaultTest, FaultsHaltWithALineOnTheConsole) {
    struct Case {
        const char* source;
        MachineFault fault;
        // The whole line; where the source does not fix the offset, the text
        // after it, the offset then being any of six or more hex digits.
        const char* line;
        bool anyOffset = false;
    } cases[] = {
        {"mov r3, [0x7FFFFFFF]", MachineFault::Memory,
         "Machine fault at 0x000000: memory access out of range"},
        {"nop\nmov r4, #-1\nmov r3, [r4]", MachineFault::Memory,
         "Machine fault at 0x00000B: memory access out of range"},
        // Memory ends at R2 + 8: a word at R2 + 6 runs over, a half-word fits.
        {"mov r4, sp\nadd r4, #6\nmov.u16 r3, [r4]\nmov r3, [r4]", MachineFault::Memory,
         "Machine fault at 0x00001E: memory access out of range"},
        {".byte 0x10, 0x02, 9, 0, 0, 0, 1, 0, 0, 0", MachineFault::Register,
         "Machine fault at 0x000000: register number out of range"},
        {".byte 0x21, 0x08, 0, 0, 0", MachineFault::Register,
         "Machine fault at 0x000000: register number out of range"},
        {"nop\n.byte 0xC5", MachineFault::Opcode,
         "Machine fault at 0x000001: undefined opcode 0xC5"},
        {".byte 0xEF", MachineFault::Opcode, "Machine fault at 0x000000: undefined opcode 0xEF"},
        {"mov r3, #5\ndiv.i32 r3, #0", MachineFault::Division,
         "Machine fault at 0x00000A: division by zero"},
        {"rem.u16 r3, #0x10000", MachineFault::Division,
         "Machine fault at 0x000000: division by zero"},
        {"jmp #0x10000000", MachineFault::Counter,
         "Machine fault at 0x10000000: instruction fetch out of range"},
        {"pop r3\npop r3", MachineFault::Stack,
         "Machine fault at 0x000005: stack access out of range"},
        {"ret\nret", MachineFault::Stack, "stack access out of range", true},
        {"mov sp, #2\nhere: call #here", MachineFault::Stack,
         "Machine fault at 0x00000A: stack access out of range"},
        {"mov sp, #-1\npush all", MachineFault::Stack,
         "Machine fault at 0x00000A: stack access out of range"},
        // An instruction whose bytes run past the end of memory.
        {"mov r4, sp\nadd r4, #7\nmov.u8 [r4], #0x10\njmp r4", MachineFault::Counter,
         "instruction fetch out of range", true},
    };
    for (const Case& c : cases) {
        m_console.writes.clear();
        Run(c.source);
        EXPECT_EQ(Machine.Fault, c.fault) << c.source;
        std::string text = m_console.Text();
        const bool found =
            c.anyOffset ? std::regex_search(text, std::regex(std::string("\nMachine fault at "
                                                                         "0x[0-9A-F]{6,}: ") +
                                                             c.line + "\n"))
                        : text.find(std::string("\n") + c.line + "\n") != std::string::npos;
        EXPECT_TRUE(found) << c.source << "\n" << text;
        EXPECT_EQ(m_console.writes.back(), ConsoleText("程序运行结束，按任意键退出！"));
    }
}

TEST_F(FaultTest, OperandsAreCheckedBeforeAServiceRuns) {
    Run("mov r7, #0\nsva [0xFFFFFFF0], #2\nexit\n");
    EXPECT_EQ(Machine.Fault, MachineFault::Memory);
    EXPECT_EQ(Machine.Strings[0].InUse, 0); // the new string was never handed out
}

TEST_F(FaultTest, FloatDivisionByZeroIsNoFault) {
    Run("mov r3, #1.0\ndiv.f32 r3, #0.0\nexit\n");
    EXPECT_EQ(Machine.Fault, MachineFault::None);
}

} // namespace
