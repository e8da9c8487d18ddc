// PRINT, CLS, LOCATE and the end text: the text screen's rules on simvm, against
// the same program in halden.
#include "runtime/tests/device_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Device code that prints a list of texts as one PRINT does, and the Quillo
// PRINT statement that does the same.
struct Print {
    std::vector<std::string> items;
};

// Quotes a string for a .string directive, putting a backslash before each quote and backslash, so
// a"b becomes "a\"b".
std::string zqasm_text(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Numbers item labels across the whole test binary and is never reset, so each label is unique
// within any program.
int g_label = 0;

// Device code for a text item: jumps over its own bytes, then prints them.
std::string device_print_item(const std::string& text) {
    // The first item gets labels t_text1 and t_text1_go.
    std::string label = "t_text" + std::to_string(++g_label);
    return "        jmp #" + label + "_go\n" + label + ": .string " + zqasm_text(text) + "\n" +
           label + "_go:\n" + "        mov r7, #" + label + "\n" +
           "        sva r6, #39\n"
           "        call #txt_print\n";
}

struct Step {
    std::string basic;  // a Quillo statement
    std::string device; // the same on the device
};

// Items are joined with "; " after PRINT, as in PRINT "ABC"; "def". The device prints each item
// and then ends with one newline.
Step print(std::initializer_list<std::string> items) {
    Step step{"PRINT", ""};
    bool first = true;
    for (const std::string& item : items) {
        step.basic += std::string(first ? " " : "; ") + "\"" + item + "\"";
        step.device += device_print_item(item);
        first = false;
    }
    step.device += "        call #txt_newline\n";
    return step;
}

Step cls() {
    return {"CLS", "        call #txt_cls\n"};
}

Step locate(int row, int column) {
    return {"LOCATE(" + std::to_string(row) + ", " + std::to_string(column) + ")",
            device_call("bi_locate", {row, column})};
}

// Steps are joined into one program per side, and both runs must end with status 0.
void expect_same(const std::string& name, const std::vector<Step>& steps) {
    std::string basic, device;
    for (const Step& s : steps) {
        basic += s.basic + "\n";
        device += s.device;
    }
    ScreenRun halden = run_halden(basic + "END\n");
    ScreenRun simvm = run_device(device);
    ASSERT_EQ(halden.problem, "") << name;
    ASSERT_EQ(simvm.problem, "") << name;
    EXPECT_EQ(halden.status, 0) << name;
    EXPECT_EQ(simvm.status, 0) << name << ": " << simvm.output;
    EXPECT_EQ(picture_difference(halden.screen, simvm.screen), "") << name;
}

TEST(TextScreen, PrintFollowsHaldensRowsWrapAndScroll) {
    // Twenty-five letters, more than the 20 columns one row holds.
    const std::string twenty5 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"one line", {print({"Hello, world"})}},
        {"items side by side", {print({"ABC", "def", "123"})}},
        {"wraps at 20 columns", {print({twenty5})}},
        {"double-byte text", {print({"中文字符，你好"})}},
        {"a character is not split at the row's end", {print({"ABCDEFGHIJKLMNOPQRS中文"})}},
        {"even high bytes before the cut", {print({"中文字符串ABCDEFGHIJ中文"})}},
        {"a seventh row clears the screen",
         {print({"1"}), print({"2"}), print({"3"}), print({"4"}), print({"5"}), print({"6"}),
          print({"7"})}},
        {"the sixth row full clears at its end",
         {locate(6, 1), print({"ABCDEFGHIJKLMNOPQRST"}), print({"X"})}},
        {"no room left clears first", {locate(6, 15), print({twenty5})}},
        {"CLS homes the cursor", {print({"gone"}), cls(), print({"kept"})}},
        {"LOCATE clamps",
         {locate(0, 0), print({"A"}), locate(9, 30), print({"B"}), locate(3, 19), print({"CDE"}),
          locate(-5, 200), print({"F"})}},
        {"an empty PRINT moves down",
         {print({"A"}), {"PRINT", "        call #txt_newline\n"}, print({"B"})}},
    };
    for (const auto& c : cases)
        expect_same(c.name, c.steps);
}

TEST(TextScreen, EndTextIsDrawnAtTheTopLeft) {
    // halden ends this run by dividing by zero. The device draws the same end text directly with
    // txt_end_text.
    ScreenRun halden = run_halden("PRINT \"ABC\"\nA = 0\nB = 5 / A\nEND\n");
    ScreenRun simvm = run_device(print({"ABC"}).device + "        jmp #t_end_go\n"
                                                         "t_end:  .string \"Zero Divided!\"\n"
                                                         "t_end_go:\n"
                                                         "        mov r7, #t_end\n"
                                                         "        call #txt_end_text\n");
    ASSERT_EQ(halden.problem, "");
    ASSERT_EQ(simvm.problem, "");
    EXPECT_EQ(picture_difference(halden.screen, simvm.screen), "");
}

} // namespace
