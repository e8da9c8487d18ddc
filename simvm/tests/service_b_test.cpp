/*
 * Tests the svb services for console printing, random numbers and pauses, and for numbers that do
 * nothing. m_console collects console writes and s_errors collects reported error codes, both from
 * the MachineTest fixture.
 */
#include "simvm/services.h"
#include "simvm/tests/machine_fixture.h"

namespace {

using ServiceBTest = MachineTest;

TEST_F(ServiceBTest, PrintingServicesWriteToTheConsole) {
    Run("        svb #0, #-12\n"
        "        svb #1, #text\n"
        "        svb #2, #text\n"
        "        svb #3, #7\n"
        "        svb #4, #0x141\n"
        "        svb #5, #1.5\n"
        "        svb #1, #0               ; reports 202, writes nothing\n"
        "        svb #2, #0x7FFFFFF0      ; names no string: only the second write\n"
        "        exit\n"
        "text:   .string \"中文\"\n");
    std::vector<std::string> expect = {
        "-12\r\n", ConsoleText("中文"), "\r\n", ConsoleText("中文"), "", "7", "A", "1.500000", ""};
    // Only the first nine writes are compared; any writes after them, such as the end-of-run text,
    // are not checked.
    ASSERT_GE(m_console.writes.size(), expect.size());
    EXPECT_EQ(std::vector<std::string>(m_console.writes.begin(),
                                       m_console.writes.begin() + long(expect.size())),
              expect);
    EXPECT_EQ(s_errors, std::vector<int32_t>{202});
}

TEST_F(ServiceBTest, RandomPauseAndUnusedNumbers) {
    Run("        mov r7, #1\n"
        "        svb #32, #0\n"
        "        mov r7, #100\n"
        "        svb #33, #0\n"
        "        mov r3, r7\n"
        "        mov r7, #0\n"
        "        svb #33, #0              ; no modulus: R7 stays\n"
        "        mov r4, r7\n"
        "        mov r7, #1\n"
        "        svb #27, #0\n"
        "        svb #72, #0\n"
        "        svb #-1, #0\n"
        "        svb #16, #0\n"
        "        svb #71, #0\n"
        "        mov r5, #5\n"
        "        exit\n");
    // R3 holds the draw taken with modulus 100. R4 = 0 shows a zero modulus leaves R7 as it was.
    // R5 = 5 shows the run got past services -1, 16, 71 and 72 to its last instruction.
    EXPECT_EQ(R(3), 41u);
    EXPECT_EQ(R(4), 0u);
    EXPECT_EQ(R(5), 5u);
    EXPECT_EQ(Machine.Fault, MachineFault::None);
}

} // namespace

namespace {

// Holds the last duration passed to the test's pause handler.
uint32_t g_paused = 0;

// A run that must never wait for real replaces the pause: a pause of 49 days
// then returns at once, and putting the sleep back leaves no handler behind.
TEST_F(ServiceBTest, PauseGoesThroughItsHandler) {
    PauseHandler previous = SetPauseHandler([](uint32_t ms) { g_paused = ms; });
    Run("        mov r7, #0xFFFFFFFF\n"
        "        svb #27, #0\n"
        "        exit\n");
    EXPECT_EQ(g_paused, 0xFFFFFFFFu);
    // SetPauseHandler returns the handler it replaces, so putting the old one back must hand back
    // the test's handler.
    EXPECT_NE(SetPauseHandler(previous), nullptr);
}

} // namespace
