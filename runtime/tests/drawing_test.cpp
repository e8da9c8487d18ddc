// Every drawing built-in on simvm against halden, pixel for pixel, with the
// clamps of the first corner, the 8-bit wrap of the others and the shapes'
// own rules at the edges.
#include "runtime/tests/device_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// One built-in call, written from the same data in both Quillo and device code.
struct Call {
    const char* name; // the built-in as Quillo writes it
    std::vector<int> arguments;
};

// Writes the call as a Quillo statement, e.g. PSET(10, 10, 1) followed by a newline.
std::string basic_of(const Call& call) {
    std::string text = std::string(call.name) + "(";
    for (size_t i = 0; i < call.arguments.size(); ++i)
        text += (i ? ", " : "") + std::to_string(call.arguments[i]);
    return text + ")\n";
}

// The routine name is bi_ plus the name's letters shifted from upper to lower case, so FILLRECT
// calls bi_fillrect. Arguments are loaded into r7 to r3 in order.
std::string device_of(const Call& call) {
    std::string routine = "bi_";
    for (const char* c = call.name; *c; ++c)
        routine += char(*c - 'A' + 'a');
    std::string code;
    static const char* const registers[] = {"r7", "r6", "r5", "r4", "r3"};
    for (size_t i = 0; i < call.arguments.size(); ++i)
        code += "        mov " + std::string(registers[i]) + ", #" +
                std::to_string(call.arguments[i]) + "\n";
    return code + "        call #" + routine + "\n";
}

// Runs groups of calls as one program each, so that a case fails alone.
void expect_same(const std::vector<std::vector<Call>>& groups) {
    // Each group becomes one program on each side. The group's Quillo text names it in failure
    // messages.
    for (const auto& calls : groups) {
        std::string basic, device, name;
        for (const Call& call : calls) {
            basic += basic_of(call);
            device += device_of(call);
            name += basic_of(call);
        }
        // halden needs the END; run_device adds the final flush and exit on the device side.
        ScreenRun halden = run_halden(basic + "END\n");
        ScreenRun simvm = run_device(device);
        // A group that could not be built or run stops the test, since its pictures would mean
        // nothing.
        ASSERT_EQ(halden.problem, "") << name;
        ASSERT_EQ(simvm.problem, "") << name;
        EXPECT_EQ(simvm.status, 0) << name << simvm.output;
        // The pictures must agree byte for byte.
        EXPECT_EQ(picture_difference(halden.screen, simvm.screen), "") << name;
    }
}

// Points off the screen and colour values 256 and 257 beside 0 and 1. Lines that are steep and
// shallow, in either direction, on the last columns and last row, and with far ends beyond the
// screen. LINECLEAR over a filled area.
TEST(Drawing, PointsAndLines) {
    expect_same({
        {{"PSET", {10, 10, 1}},
         {"PSET", {200, -5, 1}},
         {"PSET", {20, 96, 1}},
         {"PSET", {5, 95, 257}}},
        {{"FILLRECT", {0, 0, 40, 40}}, {"PSET", {10, 10, 0}}, {"PSET", {11, 11, 256}}},
        {{"LINE", {0, 2, 4, 0}},
         {"LINE", {10, 10, 60, 30}},
         {"LINE", {60, 40, 10, 50}},
         {"LINE", {70, 0, 80, 90}},
         {"LINE", {100, 90, 90, 5}},
         {"LINE", {5, 50, 25, 30}}},
        {{"LINE", {0, 0, 200, 0}},
         {"LINE", {0, 5, 200, 6}},
         {"LINE", {158, 10, 158, 40}},
         {"LINE", {159, 10, 159, 40}},
         {"LINE", {10, 95, 40, 95}},
         {"LINE", {10, 90, 300, 99}}},
        {{"LINE", {-20, 300, 30, 20}}, {"LINE", {120, 20, 140, -1}}, {"LINE", {10, 20, 522, 276}}},
        {{"FILLRECT", {0, 0, 100, 60}},
         {"LINECLEAR", {0, 0, 100, 60}},
         {"LINECLEAR", {5, 30, 90, 30}}},
    });
}

// Boxes whose second corner lies beyond the screen or before the first, and a box of one point.
// FILLRECT and CLSPART with reversed corners. LCDREVERSE over an area it partly overlaps and one
// reaching off the screen.
TEST(Drawing, BoxesAndRectangles) {
    expect_same({
        {{"BOX", {10, 10, 300, 20}}, {"BOX", {50, 30, 300, 40}}, {"BOX", {10, 50, 5, 60}}},
        {{"BOX", {150, 10, 159, 20}}, {"BOX", {100, 80, 120, 96}}, {"BOX", {30, 30, 30, 30}}},
        {{"FILLRECT", {10, 10, 60, 40}}, {"RECTCLEAR", {15, 15, 50, 30}}, {"BOX", {70, 5, 80, 6}}},
        {{"FILLRECT", {100, 50, 20, 90}},
         {"FILLRECT", {0, 0, 159, 10}},
         {"FILLRECT", {5, 20, 10, 10}}},
        {{"FILLRECT", {0, 0, 158, 95}},
         {"CLSPART", {10, 10, 300, 40}},
         {"CLSPART", {50, 50, 40, 60}},
         {"CLSPART", {60, 60, 70, 200}}},
        {{"FILLRECT", {20, 20, 60, 60}},
         {"LCDREVERSE", {0, 0, 40, 40}},
         {"LCDREVERSE", {150, 90, 300, 300}},
         {"LCDREVERSE", {70, 10, 60, 20}}},
    });
}

// Circles of radius 0, 1 and 2, circles touching and crossing each edge, and a radius far larger
// than the screen. CIRCLECLEAR rings cut out of a filled disc, and a disc centred far off the
// screen.
TEST(Drawing, CirclesAndDiscs) {
    expect_same({
        {{"CIRCLE", {20, 20, 0}},
         {"CIRCLE", {30, 20, 1}},
         {"CIRCLE", {40, 20, 2}},
         {"CIRCLE", {60, 20, 5}},
         {"CIRCLE", {90, 40, 30}},
         {"CIRCLE", {140, 50, 6}}},
        {{"CIRCLE", {150, 50, 9}},
         {"CIRCLE", {149, 50, 9}},
         {"CIRCLE", {50, 86, 10}},
         {"CIRCLE", {50, 85, 10}},
         {"CIRCLE", {5, 5, 6}},
         {"CIRCLE", {80, 48, 47}},
         {"CIRCLE", {80, 48, 300}}},
        {{"FILLCIRCLE", {20, 20, 0}},
         {"FILLCIRCLE", {30, 20, 1}},
         {"FILLCIRCLE", {45, 20, 5}},
         {"FILLCIRCLE", {80, 50, 25}},
         {"FILLCIRCLE", {140, 80, 15}},
         {"FILLCIRCLE", {150, 20, 8}}},
        {{"FILLCIRCLE", {60, 48, 40}},
         {"CIRCLECLEAR", {60, 48, 30}},
         {"CIRCLECLEAR", {60, 48, 12}},
         {"FILLCIRCLE", {-10, 200, 3}}},
    });
}

// Character codes below 256 and above, on a cleared and on a filled background. The codes include
// a negative one and one beyond 16 bits.
TEST(Drawing, Characters) {
    expect_same({
        {{"SYSPUTCHAR", {0, 0, 65}},
         {"SYSPUTCHAR", {9, 3, 103}},
         {"SYSPUTCHAR", {155, 90, 87}},
         {"SYSPUTCHAR", {30, 30, 54992}},
         {"SYSPUTCHAR", {150, 20, 50614}},
         {"SYSPUTCHAR", {60, 60, 200}},
         {"SYSPUTCHAR", {80, 40, 33088}}},
        {{"FILLRECT", {0, 0, 158, 95}},
         {"SYSPUTCHAR", {5, 5, 32}},
         {"SYSPUTCHAR", {20, 5, -10000}},
         {"SYSPUTCHAR", {40, 5, 65 + 65536}},
         {"SYSPUTCHAR", {60, 5, 33151}},
         {"SYSPUTCHAR", {80, 5, 33279}},
         {"SYSPUTCHAR", {100, 5, 65216}}},
    });
}

TEST(Drawing, TextAndNumbers) {
    // Long enough to run past the end of the row it starts on at x 40.
    const std::string text = "ABCDEFGHIJKLMNOPQRS中文";
    ScreenRun halden = run_halden("A$ = \"" + text +
                                  "\"\nSYSPRTSTRG(40, 7, A$)\n"
                                  "SYSPRTSTRG(-9, 60, -1234)\nSYSPRTSTRG(150, 90, 77)\n"
                                  "SYSPRTSTRG(150, 30, A$)\nEND\n");
    // The string's bytes sit behind a jump so that they are never executed. The first call passes
    // 1 in R5 and the string's address in R4. The number calls pass 0 in R5 and the number in R4.
    ScreenRun simvm = run_device("        jmp #t_go\nt_s: .string \"" + text + "\"\nt_go:\n" +
                                 "        mov r7, #40\n        mov r6, #7\n        mov r5, #1\n"
                                 "        mov r4, #t_s\n        call #bi_sysprtstrg\n" +
                                 device_call("bi_sysprtstrg", {-9, 60, 0, -1234}) +
                                 device_call("bi_sysprtstrg", {150, 90, 0, 77}) +
                                 // The text's address in R5 alone.
                                 "        mov r7, #150\n        mov r6, #30\n        mov r5, #t_s\n"
                                 "        mov r4, #0\n        call #bi_sysprtstrg\n");
    ASSERT_EQ(halden.problem, "");
    ASSERT_EQ(simvm.problem, "");
    EXPECT_EQ(picture_difference(halden.screen, simvm.screen), "");
}

} // namespace

namespace {

// A 16 x 8 picture table: its 12-byte header, then two bytes a row.
const std::vector<int> kPicture = {0x00, 0x10, 0x00, 0x08, 0,    0,    0,    0,    0,    0,
                                   0,    0,    0xff, 0x81, 0x80, 0x01, 0xbf, 0xfd, 0xa5, 0xa5,
                                   0x5a, 0x5a, 0xf0, 0x0f, 0x81, 0x18, 0xff, 0xff};

// One 16 x 8 picture table drawn at several positions and sizes, including off the screen, with a
// negative width, and with widths and heights other than the table's.
TEST(Drawing, Pictures) {
    std::string table = "CONST P!() = {", bytes = "t_pct: .byte ";
    char hex[8];
    for (size_t i = 0; i < kPicture.size(); ++i) {
        // Each value fits "0x" and two hex digits, well inside the 8-byte buffer.
        std::snprintf(hex, sizeof hex, "0x%02x", kPicture[i]);
        table += (i ? ", " : "") + std::string(hex);
        // The same bytes appear as hex in the Quillo CONST list and as decimal in the .byte line,
        // so both sides read identical data.
        bytes += (i ? ", " : "") + std::to_string(kPicture[i]);
    }
    table += "}\n";
    const std::vector<std::vector<int>> calls = {
        {10, 20, 16, 8}, {150, 90, 16, 8},  {250, 40, 16, 8}, {100, 10, 12, 8},
        {5, 40, -3, 8},  {200, 50, 100, 8}, {30, 60, 16, 3},  {60, 60, 7, 16},
    };
    // The device table sits behind a jump so it is never executed.
    std::string basic = table, device = "        jmp #t_pct_go\n" + bytes + "\nt_pct_go:\n";
    for (const auto& c : calls) {
        basic += "PUTPCT(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
                 std::to_string(c[2]) + ", " + std::to_string(c[3]) + ", P)\n";
        // R3 takes the table's address; the position and size go to r7 to r4.
        device += "        mov r3, #t_pct\n" + device_call("bi_putpct", {c[0], c[1], c[2], c[3]});
    }
    ScreenRun halden = run_halden(basic + "END\n");
    ScreenRun simvm = run_device(device);
    ASSERT_EQ(halden.problem, "");
    ASSERT_EQ(simvm.problem, "");
    EXPECT_EQ(picture_difference(halden.screen, simvm.screen), "");
}

} // namespace
