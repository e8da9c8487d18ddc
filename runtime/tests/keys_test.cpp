// GETKEY, KEYDETECT, INPUT, PAUSE and the program timer on simvm with the keys
// written as for halden --keys, against the same program in halden.
#include "runtime/tests/device_run.h"

#include <gtest/gtest.h>

namespace {

// Prints R7 as PRINT prints a number, on a row of its own.
const char PRINT_NUMBER[] = "        jmp #t_pn_go\n"
                            "t_pn:   call #sd_signed16\n"
                            "        mov r5, r7\n"
                            "        mov r7, #t_pn_text\n"
                            "        sva r7, #32\n"
                            "        mov r7, #t_pn_text\n"
                            "        sva r6, #39\n"
                            "        call #txt_print\n"
                            "        jmp #txt_newline\n"
                            "t_pn_text: .zero 16\n"
                            "t_buffer: .zero 40\n"
                            "t_pn_go:\n";

// One GETKEY followed by t_pn, which prints the number in R7.
const char GETKEY_PRINT[] = "        call #bi_getkey\n"
                            "        call #t_pn\n";

// PRINT_NUMBER goes first so t_pn and the buffers exist. It jumps over itself, so the device body
// still runs from the start.
void expect_same(const std::string& name, const std::string& basic, const std::string& device,
                 const std::string& keys) {
    ScreenRun halden = run_halden(basic, keys);
    ScreenRun simvm = run_device(PRINT_NUMBER + device, keys);
    ASSERT_EQ(halden.problem, "") << name;
    ASSERT_EQ(simvm.problem, "") << name;
    // halden's exit status is the end code; the device's rt_end prints it.
    if (halden.status == 0 || halden.status == 125)
        EXPECT_EQ(simvm.status, halden.status) << name << ": " << simvm.output;
    else
        EXPECT_NE(simvm.output.find(std::to_string(halden.status) + "\n"), std::string::npos)
            << name << ": halden ended with " << halden.status << ", the device printed "
            << simvm.output;
    EXPECT_EQ(picture_difference(halden.screen, simvm.screen), "") << name;
}

// Gives n copies of text back to back, or an empty string when n is 0 or less.
std::string repeat(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

// Each count is the number of keys in its script, with a braced name counting as one key. The
// program reads exactly that many keys, so no GETKEY waits on an empty queue.
TEST(Keys, GetkeyGivesHaldensCodes) {
    const struct {
        const char* keys;
        int count;
    } cases[] = {
        {"aZ09 .+-", 8},
        {"{UP}{DOWN}{LEFT}{RIGHT}{PGUP}{PGDN}{ENTER}", 7},
        {"{VK:0x41}{VK:0xBE}{VK:0x70}", 3},
    };
    for (const auto& c : cases) {
        // The key script doubles as the case's name.
        expect_same(c.keys, repeat("K = GETKEY()\nPRINT K\n", c.count) + "END\n",
                    repeat(GETKEY_PRINT, c.count), c.keys);
    }
}

// Keys that end the run while GETKEY waits, and an empty script where no key ever comes. The end
// codes are compared by expect_same's rule.
TEST(Keys, KeysThatEndTheRun) {
    const char* cases[] = {"{ESC}", "{DEL}", "{SHIFT}", ""};
    for (const char* keys : cases)
        expect_same(std::string("end by ") + keys, "PRINT \"A\"\nK = GETKEY()\nPRINT K\nEND\n",
                    "        jmp #t_a_go\nt_a: .string \"A\"\nt_a_go:\n"
                    "        mov r7, #t_a\n        mov r6, #1\n        call #txt_print\n"
                    "        call #txt_newline\n" +
                        std::string(GETKEY_PRINT),
                    keys);
}

// The text item reads into t_buffer with R6 set to 1. The value txt_input leaves in R7 is moved to
// R6 for txt_print before the buffer is printed.
TEST(Keys, InputEditsTheLine) {
    const std::string text_item = "        mov r7, #t_buffer\n"
                                  "        mov r6, #1\n"
                                  "        call #txt_input\n"
                                  "        mov r6, r7\n"
                                  "        mov r7, #t_buffer\n"
                                  "        call #txt_print\n"
                                  "        call #txt_newline\n";
    // The number item reads with R6 set to 0 and prints the result through t_pn.
    const std::string number_item = "        mov r7, #t_buffer\n"
                                    "        mov r6, #0\n"
                                    "        call #txt_input\n"
                                    "        mov r7, #t_buffer\n"
                                    "        sva r7, #33\n"
                                    "        call #t_pn\n";
    // Corrections with cursor keys, letters inside a number, a lone minus sign and deleting on an
    // empty line. Forty typed characters against the 31 the case name allows, a function key
    // ending input, and two inputs after LOCATE.
    const struct {
        const char* name;
        std::string basic, device, keys;
    } cases[] = {
        {"text with corrections", "INPUT A$\nPRINT A$\nEND\n", text_item,
         "abx{LEFT}c{DEL}d{ENTER}"},
        {"number", "INPUT N\nPRINT N\nEND\n", number_item, "12a{ENTER}"},
        {"minus only", "INPUT N\nPRINT N\nEND\n", number_item, "-{ENTER}"},
        {"backspace on an empty line", "INPUT A$\nPRINT A$\nEND\n", text_item,
         "{LEFT}{DEL}q{ENTER}"},
        {"at most 31 characters", "INPUT A$\nPRINT A$\nEND\n", text_item,
         repeat("abcdefghij", 4) + "{ENTER}"},
        {"a function key ends it", "INPUT A$\nPRINT A$\nEND\n", text_item, "ab{UP}"},
        {"after LOCATE", "LOCATE(6, 10)\nINPUT A$\nPRINT A$\nINPUT B$\nPRINT B$\nEND\n",
         device_call("bi_locate", {6, 10}) + text_item + text_item, "xy{ENTER}zw{ENTER}"},
    };
    for (const auto& c : cases)
        expect_same(c.name, c.basic, c.device, c.keys);
}

TEST(Keys, TimerTicksKeydetectAndPause) {
    // A tick every 200 ms: one waits before the first GETKEY and comes before the
    // queued key; the third GETKEY waits for the next; after TIMERCLOSE none.
    expect_same("ticks",
                "TIMEROPEN(40)\nDELAY(30)\n" + repeat("K = GETKEY()\nPRINT K\n", 3) +
                    "TIMERCLOSE()\nK = GETKEY()\nPRINT K\nEND\n",
                device_call("bi_timeropen", {40}) + device_call("bi_delay", {30}) +
                    repeat(GETKEY_PRINT, 3) + device_call("bi_timerclose", {}) + GETKEY_PRINT,
                "q");
    // KEYDETECT is printed before a key is read and again after GETKEY has taken it.
    expect_same("keydetect", "PRINT KEYDETECT()\nK = GETKEY()\nPRINT K\nPRINT KEYDETECT()\nEND\n",
                "        call #bi_keydetect\n        call #t_pn\n" + std::string(GETKEY_PRINT) +
                    "        call #bi_keydetect\n        call #t_pn\n",
                "B");
    // PAUSE is given UP first, then c, which the following GETKEY reads.
    expect_same("pause", "PAUSE\nDELAY(3)\nK = GETKEY()\nPRINT K\nEND\n",
                "        call #key_pause\n" + device_call("bi_delay", {3}) + GETKEY_PRINT, "{UP}c");
}

} // namespace

namespace {

// {WAIT:MS} holds the keys after it back: a tick comes first while the key is
// held, and a program waiting with the timer off sleeps until the key comes.
TEST(Keys, WaitInTheKeysHoldsThemBack) {
    // The halden side only prints the three numbers that the device's three GETKEYs are expected
    // to give. halden takes no key script here.
    ScreenRun halden = run_halden("PRINT 135\nPRINT 97\nPRINT 98\nEND\n");
    // The timer is open for the first GETKEY only; the other two wait with the timer closed.
    ScreenRun simvm = run_device(PRINT_NUMBER + device_call("bi_timeropen", {20}) + GETKEY_PRINT +
                                     device_call("bi_timerclose", {}) + GETKEY_PRINT + GETKEY_PRINT,
                                 "{WAIT:300}a{WAIT:100}b");
    ASSERT_EQ(halden.problem, "");
    ASSERT_EQ(simvm.problem, "");
    // The device run must end normally as well as match the picture.
    EXPECT_EQ(simvm.status, 0) << simvm.output;
    EXPECT_EQ(picture_difference(halden.screen, simvm.screen), "");
}

} // namespace
