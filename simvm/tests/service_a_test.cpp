#include "simvm/string_table.h"
#include "simvm/tests/machine_fixture.h"

namespace {

using ServiceATest = MachineTest;

// Each case sets a, b, c, d (R7 ... R4), calls the service into R3 and may then
// read a string. Expected results are zqasm values, so they may name a label or
// be a float. Dynamic strings -1 and -2 hold "hello" and "ab" before each case.
struct Case {
    const char* setup;
    uint32_t number;
    const char* result;
    const char* string = nullptr; // a reference to read afterwards, e.g. "-1" or "s1"
    const char* text = nullptr;
    std::vector<int32_t> errors = {};
};

const char* kPrologue = "        mov r7, #0\n"
                        "        sva r7, #2\n"
                        "        mov r6, #hello\n"
                        "        sva r3, #5\n"
                        "        mov r7, #0\n"
                        "        sva r7, #2\n"
                        "        mov r6, #ab\n"
                        "        sva r3, #5\n"
                        "        mov r7, #0x1234\n"
                        "        mov r6, #0\n"
                        "        mov r5, #0\n"
                        "        mov r4, #0\n";
const char* kData = "        exit\n"
                    "hello:  .string \"hello\"\n"
                    "ab:     .string \"ab\"\n"
                    "llo:    .string \"llo\"\n"
                    "l:      .string \"l\"\n"
                    "s1:     .string \"abc\"\n"
                    "s2:     .string \"abd\"\n"
                    "s3:     .string \"  -42x\"\n"
                    "gb:     .string \"啊\"\n"
                    "empty:  .string \"\"\n"
                    "nums:   .string \"1.5\"\n"
                    "room:   .string \"xxxxxxxx\"\n";

TEST_F(ServiceATest, ServicesByTable) {
    const Case cases[] = {
        // numbers and conversions; a value with no integer gives 0x80000000
        {"mov r7, #-2.7", 0, "-2"},
        {"mov r7, #0x7FC00000", 0, "0x80000000"},
        {"mov r7, #3e9", 0, "0x80000000"},
        {"mov r7, #-2", 1, "0xC0000000"},
        {"mov r7, #s3", 3, "-42"},
        {"mov r7, #s1", 3, "s1"},
        {"mov r7, #0", 3, "0", nullptr, nullptr, {103}},
        {"mov r7, #-17\nmov r6, #-2", 4, "-17", "-2", "-17"},
        {"mov r6, #1", 4, "0x1234", nullptr, nullptr, {104}},
        {"mov r7, #5\nmov r6, #-2", 10, "5", "-2", "5.000000"},
        {"mov r6, #2", 10, "0x1234", nullptr, nullptr, {109}},
        {"mov r7, #nums", 11, "1.5"},
        {"mov r7, #-9", 11, "-9", nullptr, nullptr, {110}},
        {"", 14, "0x10000"},
        {"mov r7, #-5", 20, "5"},
        {"mov r7, #0x80000000", 20, "0x80000000"},
        {"mov r7, #-1.5", 21, "1.5"},
        {"mov r7, #2.0", 21, "2.0"},
        {"mov r7, #0xFFC00000", 21, "0x7FC00000"},
        {"mov r7, #0.0", 16, "0"},
        {"mov r7, #0.0", 17, "1.0"},
        {"mov r7, #4.0", 19, "2.0"},
        {"", 25, "0"},
        {"", 26, "0x1234"},
        {"", 31, "0x1234"},
        {"", 40, "0x1234"},
        {"", 0xFFFFFFFF, "0x1234"},
        // assign, append, length, free
        {"mov r7, #-3\nmov r6, #s1", 5, "-3", "-3", "abc"},
        {"mov r7, #-3\nmov r6, #0", 5, "-3", nullptr, nullptr, {105}},
        {"mov r7, #3\nmov r6, #s1", 5, "3", nullptr, nullptr, {105}},
        {"mov r7, #-1\nmov r6, #-2", 6, "-1", "-1", "helloab"},
        {"mov r7, #-1\nmov r6, #-1", 6, "-1", "-1", "hellohello"},
        {"mov r7, #-11\nmov r6, #s1", 6, "-11", nullptr, nullptr, {106}},
        {"mov r7, #-1", 7, "5"},
        {"mov r7, #-3", 7, "-3", nullptr, nullptr, {107}},
        {"mov r7, #-1\nsva r3, #8\nmov r7, #-1", 7, "-1", nullptr, nullptr, {107}},
        {"mov r7, #-11", 8, "-11", nullptr, nullptr, {108}},
        {"mov r7, #5", 8, "5", nullptr, nullptr, {108}},
        // compare: bytes unsigned, a missing string is less
        {"mov r7, #s1\nmov r6, #s2", 9, "-1"},
        {"mov r7, #s2\nmov r6, #s1", 9, "1"},
        {"mov r7, #-2\nmov r6, #ab", 9, "0"},
        {"mov r7, #s1\nmov r6, #0", 9, "-1"},
        {"mov r7, #gb\nmov r6, #s1", 9, "1"},
        // characters
        {"mov r7, #s1\nmov r6, #1", 12, "'b'"},
        {"mov r7, #s1\nmov r6, #3", 12, "0"},
        {"mov r7, #s1\nmov r6, #4", 12, "-1"},
        {"mov r7, #s1\nmov r6, #-1", 12, "-1"},
        {"mov r7, #gb", 12, "0xFFFFFFB0"},
        {"mov r7, #0", 12, "-1"},
        {"mov r7, #s1\nmov r6, #1\nmov r5, #'X'", 13, "s1", "s1", "aXc"},
        {"mov r7, #s1\nmov r6, #3\nmov r5, #'X'", 13, "s1", "s1", "abc"},
        {"mov r7, #0", 13, "-1"},
        {"mov r7, #gb", 34, "0xFFFFFFB0"},
        {"mov r7, #empty", 34, "0"},
        {"mov r7, #0", 34, "-1"},
        // text of a number in place, simple conversions and length
        {"mov r7, #room\nmov r5, #-123", 32, "room", "room", "-123"},
        {"mov r7, #-2\nmov r5, #1234567", 32, "-2", "-2", "1234567"},
        {"mov r7, #0", 32, "-1"},
        {"mov r7, #s3", 33, "-42"},
        {"mov r7, #s1", 33, "0"},
        {"mov r7, #0", 33, "-1"},
        {"mov r7, #-1", 39, "5"},
        {"mov r7, #-5", 39, "-1"},
        // cut, right part, middle part, find; bounds come from s (a), text from t (b)
        {"mov r7, #s1\nmov r6, #10", 35, "s1", "s1", "abc"},
        {"mov r7, #s1\nmov r6, #1", 35, "s1", "s1", "a"},
        {"mov r7, #-1\nmov r6, #-1\nmov r5, #3", 36, "-1", "-1", "llo"},
        {"mov r7, #-1\nmov r6, #-1\nmov r5, #10", 36, "-1", "-1", "hello"},
        {"mov r7, #-1\nmov r6, #-2\nmov r5, #1", 36, "-1", "-1", ""},
        {"mov r7, #-2\nmov r6, #hello\nmov r5, #1", 36, "-2", "-2", "ello"},
        {"mov r7, #-1\nmov r6, #-1\nmov r5, #1\nmov r4, #3", 37, "3", "-1", "ell"},
        {"mov r7, #-1\nmov r6, #-1\nmov r5, #3\nmov r4, #10", 37, "2", "-1", "lo"},
        {"mov r7, #-1\nmov r6, #-1\nmov r5, #5\nmov r4, #1", 37, "-1", "-1", "hello"},
        {"mov r7, #-1\nmov r6, #-1\nmov r5, #1\nmov r4, #-3", 37, "0", "-1", ""},
        {"mov r7, #-1\nmov r6, #-2\nmov r5, #1\nmov r4, #4", 37, "4", "-1", "b"},
        {"mov r7, #-1\nmov r6, #llo\nmov r5, #0", 38, "2"},
        {"mov r7, #-1\nmov r6, #l\nmov r5, #3", 38, "3"},
        {"mov r7, #-1\nmov r6, #-2\nmov r5, #0", 38, "0"},
        {"mov r7, #-1\nmov r6, #hello\nmov r5, #0", 38, "0"},
        {"mov r7, #-1\nmov r6, #l\nmov r5, #10", 38, "0"},
        {"mov r7, #-1\nmov r6, #0\nmov r5, #0", 38, "0"},
    };
    for (const Case& c : cases) {
        s_errors.clear();
        Run(std::string(kPrologue) + c.setup + "\nsva r3, #" + std::to_string(c.number) + "\n" +
            kData + "expect: .word " + c.result + "\n");
        std::string what = std::string(c.setup) + " / A" + std::to_string(c.number);
        EXPECT_EQ(R(3), Word(Symbol("expect"))) << what;
        EXPECT_EQ(s_errors, c.errors) << what;
        if (c.string) {
            std::string name = c.string;
            uint32_t ref = name[0] == '-' ? uint32_t(std::stoi(name)) : Symbol(name);
            EXPECT_EQ(Text(ref), c.text) << what;
        }
        EXPECT_EQ(Machine.Fault, MachineFault::None) << what;
        // The run's reset frees nothing until the next run; strings stay readable.
    }
}

TEST_F(ServiceATest, StringTableGrowsOnTheEleventhNewString) {
    std::string source;
    for (int i = 0; i < 12; ++i)
        source += "sva [results + " + std::to_string(4 * i) + "], #2\n";
    Run(source + "exit\nresults: .zero 48\n");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(int32_t(Word(Symbol("results") + 4 * i)), -(i + 1));
    EXPECT_EQ(Machine.StringCapacity, 20);
    EXPECT_TRUE(s_errors.empty());

    // A reset gives every buffer back; entries in use without one keep their flag.
    Run("mov r7, #0\nsva r7, #2\nmov r6, #t\nsva r3, #5\nexit\nt: .string \"x\"\n");
    EXPECT_EQ(Text(uint32_t(-1)), "x");
    ResetMachine();
    EXPECT_EQ(Text(uint32_t(-1)), "<none>");
    EXPECT_EQ(Machine.Strings[0].InUse, 0);
}

TEST_F(ServiceATest, NewStringTakesTheFirstFreeEntryAtAnyTableSize) {
    // 25,000 strings: the table reports its capacity in steps of ten.
    Run("        mov r4, #0\n"
        "loop:   sva r3, #2\n"
        "        add r4, #1\n"
        "        cmp.u32 r4, #25000\n"
        "        jlt #loop\n"
        "        exit\n");
    EXPECT_EQ(int32_t(R(3)), -25000);
    EXPECT_EQ(Machine.StringCapacity, 25000);
    // Freed entries come back lowest first, before the never-used ones.
    for (int n : {17, 24000, 5})
        EXPECT_TRUE(FreeString(n));
    EXPECT_TRUE(FreeString(5)); // freeing a free entry changes nothing
    EXPECT_EQ(NewString(), 5);
    EXPECT_EQ(NewString(), 17);
    EXPECT_EQ(NewString(), 24000);
    EXPECT_EQ(NewString(), 25001);
    EXPECT_EQ(Machine.StringCapacity, 25010);
    EXPECT_FALSE(FreeString(25011));

    // A reset frees the entries that hold text; they are handed out again first.
    ASSERT_TRUE(SetString(9, reinterpret_cast<const uint8_t*>("x"), 1));
    ResetMachine();
    EXPECT_EQ(NewString(), 9);
    EXPECT_EQ(NewString(), 25002);
    EXPECT_TRUE(s_errors.empty());
}

TEST_F(ServiceATest, PeekPokeAndDataAreaStayInMachineMemory) {
    Run("        mov r7, #byte\n"
        "        sva r3, #23\n"
        "        mov r7, #-1\n"
        "        sva r4, #23\n"
        "        mov r6, #0x5A\n"
        "        sva r5, #24              ; outside: nothing happens\n"
        "        mov r7, #byte\n"
        "        mov r6, #0x1A5\n"
        "        sva r5, #24\n"
        "        mov r6, #data\n"
        "        sva r6, #22\n"
        "        exit\n"
        "byte:   .byte 0xC3\n"
        "data:   .word 1, 2\n");
    EXPECT_EQ(R(3), 0xC3u);
    EXPECT_EQ(R(4), 0u);
    EXPECT_EQ(Machine.Memory[Symbol("byte")], 0xA5);
    uint32_t data = Symbol("data");
    EXPECT_EQ(Machine.Data.Start, data);
    EXPECT_EQ(Machine.Data.Cursor, data);
    EXPECT_EQ(Machine.Data.Size, int32_t(Machine.MemorySize - data - 1010));

    Run("mov r6, #-1\nsva r3, #22\nexit\n");
    EXPECT_EQ(Machine.Data.Size, 0);
}

TEST_F(ServiceATest, TextRunningToTheEndOfMemoryIsCutThere) {
    // Fill the last bytes of memory (R2 + 8 is its end) and use them as a string.
    Run("        mov r4, sp\n"
        "        add r4, #4\n"
        "        mov [r4], #0x34333231\n"
        "        mov r7, r4\n"
        "        sva r3, #39\n"
        "        mov r5, #-99999\n"
        "        sva r6, #32              ; cut to the room left\n"
        "        exit\n");
    EXPECT_EQ(R(3), 4u);
    EXPECT_EQ(Text(R(4)), "-99");
}

} // namespace
