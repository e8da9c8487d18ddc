/*
 * Checks the instruction set by assembling small zqasm programs, loading or running them through
 * the fixture, and reading registers, memory words and the fault state afterwards. Each test
 * covers one area: moves by operand width, writes to the program counter, typed compares and
 * conditional jumps, typed arithmetic, calls and the stack, and exit with the end-of-run reset.
 * Table-driven tests build the source text from each row and tag failures with that row's values.
 * FloatBits and Hex turn values into expected register bits and readable failure text.
 */
#include "simvm/tests/machine_fixture.h"

#include <cmath>
#include <cstring>

namespace {

using InstructionTest = MachineTest;

// Copies the float's bytes into an integer, so expected float results can be compared as the raw
// 32 bits a register holds, e.g. 1.5f gives 0x3FC00000.
uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Used only in failure messages; 16 bytes hold "0x", up to eight hex digits and the terminator.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

TEST_F(InstructionTest, MovesByWidthIntoRegistersAndMemory) {
    Run("        mov r4, #0x11223344\n"
        "        mov.u8 [data], r4        ; one byte of the register\n"
        "        mov r5, [data]\n"
        "        mov r6, #0x11112222\n"
        "        mov.u16 r6, #0xFFFFABCD  ; the high half stays\n"
        "        mov.t9 r7, #0x12345678   ; other types move 32 bits\n"
        "        mov r3, #data\n"
        "        mov.u16 [r3], #0x5566\n"
        "        mov r3, [r3]\n"
        "        mov.f32 [patch + 6], #42 ; into the immediate of a later instruction\n"
        "patch:  mov r1, #1\n"
        "self:   add #5, #1               ; writes its own immediate\n"
        "        mov r2, [self + 2]\n"
        "        exit\n"
        "data:   .word 0xAAAAAAAA\n");
    // The u8 store replaced only the low byte of the data word, so 0xAAAAAAAA became 0xAAAAAA44
    // (memory is little-endian, as Word reads it).
    EXPECT_EQ(R(5), 0xAAAAAA44u);
    EXPECT_EQ(R(6), 0x1111ABCDu);
    EXPECT_EQ(R(7), 0x12345678u);
    // The data word was 0xAAAAAA44 after the u8 store; the u16 store replaces its low half with
    // 0x5566, giving 0xAAAA5566.
    EXPECT_EQ(R(3), 0xAAAA5566u);
    // Even under f32 the immediate 42 is stored as its raw 32 bits, not converted, so the patched
    // mov loads 42 instead of 1.
    EXPECT_EQ(R(1), 42u);
    // The add wrote 5 + 1 into its own immediate at self + 2, which the next mov reads back.
    EXPECT_EQ(R(2), 6u);
    EXPECT_EQ(Machine.Fault, MachineFault::None);
}

TEST_F(InstructionTest, WritingTheProgramCounterJumpsUnlessItIsTheSameOffset) {
    ASSERT_TRUE(Load("        mov r3, #0\n"
                     "        mov pc, #skip            ; a jump\n"
                     "        mov r3, #99\n"
                     "skip:   mov pc, #$ + 10\n"
                     "same:   mov pc, #same\n"
                     "        add r3, #1\n"
                     "        add pc, #20              ; arithmetic on R0 jumps too\n"
                     "        add r3, #100\n"
                     "        sva pc, #25              ; a service result of 0 jumps\n"
                     "        exit\n"));
    // Seven steps reach the sva. A 10-byte mov puts $ + 10 on same, and writing same's own offset
    // does not jump. The add pc, #20 counts from its own offset and lands on the sva, past add r3,
    // #100. The sva's 0 then sends execution to offset 0 without halting.
    EXPECT_EQ(StepMachine(7), 7u);
    EXPECT_EQ(R(3), 1u);
    EXPECT_EQ(R(0), 0u); // the service's 0 went to R0
    EXPECT_EQ(Machine.Halt, 0u);
}

TEST_F(InstructionTest, ComparesByType) {
    // Each row compares two immediates under one type. Result is the expected low three flag bits:
    // 1 equal, 2 less, 4 greater, and 0 for t5. Under u8, 0x1FF and 0x2FF share the low byte 0xFF
    // and so compare equal; under u16, 0xFFFF is 65535 and compares greater than 1.
    struct Case {
        const char* type;
        const char* a;
        const char* b;
        uint32_t result;
    } cases[] = {
        {"u16", "0xFFFF", "1", 4},  {"i32", "-1", "1", 2},
        {"u32", "-1", "1", 4},      {"u8", "0x1FF", "0x2FF", 1},
        {"u32", "7", "7", 1},       {"f32", "1.5", "2.5", 2},
        {"f32", "-1.0", "-2.0", 4}, {"f32", "0x7FC00000", "1.0", 1}, // not a number
        {"f32", "-0.0", "0.0", 1},  {"t5", "1", "2", 0},
    };
    for (const Case& c : cases) {
        // Presetting the flags to 0xFFFFFFF8 lets the check also prove that the compare keeps bits
        // 3 and up.
        Run(std::string("mov fl, #0xFFFFFFF8\n") + "cmp." + c.type + " #" + c.a + ", #" + c.b +
            "\nmov r3, fl\nexit\n");
        EXPECT_EQ(R(3), 0xFFFFFFF8u | c.result) << c.type << " " << c.a << " " << c.b;
    }
}

TEST_F(InstructionTest, ArithmeticByType) {
    // Each row loads first into r3 and applies op with second as the immediate. Signed division
    // truncates toward zero (-7 / 2 is -3, remainder -1), and 0x80000000 / -1 gives 0x80000000
    // without a fault. Narrow types touch only the low bits. mul.u16: 0xFFFF * 0xFFFF is
    // 0xFFFE0001, low half 0x0001, upper half kept, so 0x00010001. div.u16 takes 0x0002 from
    // 0x10002, so 8 / 2 = 4. rem.f32 and the t7 type leave r3 unchanged.
    struct Case {
        const char* op;
        uint32_t first;
        const char* second;
        uint32_t result;
    } cases[] = {
        {"div.i32", uint32_t(-7), "2", uint32_t(-3)},
        {"rem.i32", uint32_t(-7), "2", uint32_t(-1)},
        {"div.u32", uint32_t(-7), "2", 0x7FFFFFFCu},
        {"rem.u32", uint32_t(-7), "2", 1},
        {"div.i32", 0x80000000u, "-1", 0x80000000u},
        {"rem.i32", 0x80000000u, "-1", 0},
        {"add.u8", 0x123456FFu, "1", 0x12345600u},
        {"sub.u16", 0xAAAA0000u, "1", 0xAAAAFFFFu},
        {"mul.u16", 0x0001FFFFu, "0xFFFF", 0x00010001u},
        {"div.u16", 0x00010008u, "0x10002", 0x00010004u},
        {"mul.i32", 0x10000u, "0x10001", 0x10000u},
        {"add.f32", FloatBits(1.5f), "2.25", FloatBits(3.75f)},
        {"sub.f32", FloatBits(1.0f), "3.0", FloatBits(-2.0f)},
        {"div.f32", FloatBits(1.0f), "3.0", FloatBits(1.0f / 3.0f)},
        {"mul.f32", FloatBits(1e30f), "1e30", FloatBits(INFINITY)},
        {"div.f32", FloatBits(1.0f), "0.0", FloatBits(INFINITY)},
        {"rem.f32", FloatBits(5.0f), "2.0", FloatBits(5.0f)},
        {"add.t7", 5, "1", 5},
    };
    for (const Case& c : cases) {
        // std::to_string writes first as unsigned decimal, e.g. uint32_t(-7) becomes 4294967289.
        Run("mov r3, #" + std::to_string(c.first) + "\n" + c.op + " r3, #" + c.second + "\nexit\n");
        EXPECT_EQ(R(3), c.result) << c.op << " " << Hex(c.first) << ", " << c.second;
        EXPECT_EQ(Machine.Fault, MachineFault::None) << c.op;
    }
    // Operations 5-15 do nothing; so do flags: arithmetic leaves R1 alone.
    Run("mov r3, #9\nmov fl, #0x55\n.byte 0xB0, 0x52, 3, 0, 0, 0, 1, 0, 0, 0\nexit\n");
    EXPECT_EQ(R(3), 9u);
    EXPECT_EQ(R(1), 0x55u);
}

TEST_F(InstructionTest, ConditionsFollowTheLastCompare) {
    const char* jumps[] = {"jnv", "jeq", "jlt", "jle", "jgt", "jge", "jne", "jany"};
    const char* relations[] = {"1, #2", "2, #2", "3, #2"}; // less, equal, greater
    const uint32_t results[] = {2, 1, 4};
    // A jump's index in jumps is its condition mask, and it is taken when the mask shares a bit
    // with the compare result. For example, jle is 3 (equal | less), so it jumps for 1, #2 and 2,
    // #2 but not for 3, #2; jnv (0) never jumps and jany (7) always does.
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 3; ++r) {
            Run(std::string("mov r3, #0\ncmp.i32 #") + relations[r] + "\n" + jumps[c] +
                " #yes\nexit\nyes: mov r3, #1\nexit\n");
            EXPECT_EQ(R(3), (c & results[r]) ? 1u : 0u) << jumps[c] << " " << relations[r];
        }
    }
    // Bit 3 of the condition is ignored; before any compare nothing jumps.
    Run("mov r3, #0\njany #yes\ncmp #1, #2\n.byte 0x7A, 2\n.word yes\nexit\nyes: mov r3, #1\n"
        "exit\n");
    EXPECT_EQ(R(3), 1u);
    Run("mov r3, #0\njany #yes\nexit\nyes: mov r3, #1\nexit\n");
    EXPECT_EQ(R(3), 0u);
}

TEST_F(InstructionTest, CallsReturnsAndJumpTargets) {
    Run("        mov r4, #table\n"
        "        call #sub                ; at 10: pushes 15\n"
        "        mov r6, #2\n"
        "        jmp [r4]                 ; through a table\n"
        "        exit\n"
        "sub:    mov r7, sp\n"
        "        add r7, #4\n"
        "        mov r5, [r7]             ; the pushed return offset\n"
        "        ret\n"
        "next:   mov r3, #next2\n"
        "        jmp r3\n"
        "        exit\n"
        "next2:  jeq [table + 4]          ; flags are 0: not taken\n"
        "        exit\n"
        "table:  .word next, 0\n");
    // Push stores at R2 and then lowers it by 4, as the push-all checks below show. R2 therefore
    // points at the next free slot, and the latest pushed value sits at R2 + 4, where sub reads
    // the return offset.
    EXPECT_EQ(R(5), 15u);
    // R6 being 2 shows that ret resumed right after the call. The table jump then reached next,
    // and its jmp r3 reached next2.
    EXPECT_EQ(R(6), 2u);
    EXPECT_EQ(R(3), Symbol("next2"));
    // The call's push and the ret's pop balance, so the stack pointer ends where it started.
    EXPECT_EQ(R(2), Machine.InitialR[2]);
    EXPECT_EQ(Machine.Fault, MachineFault::None);
}

TEST_F(InstructionTest, PushAndPop) {
    Run("push #7\npush [value]\npop r4\npop [value]\nmov r5, [value]\nexit\n"
        "value: .word 9\n");
    // Pops come out last-in first-out: the later push of 9 goes to r4, and the earlier 7 is
    // written back into value.
    EXPECT_EQ(R(4), 9u);
    EXPECT_EQ(R(5), 7u);
    EXPECT_EQ(R(2), Machine.InitialR[2]);

    // Push-all then pop-all restores every register and resumes at the push-all.
    ASSERT_TRUE(Load("mov r3, #3\nmov r7, #77\nagain: push all\npop all\n"));
    uint32_t sp = R(2);
    StepMachine(3);
    EXPECT_EQ(Word(sp), Symbol("again")); // R0 first, as the push-all's own offset
    EXPECT_EQ(Word(sp - 8), sp - 8);      // R2 already lowered by two pushes
    EXPECT_EQ(Word(sp - 28), 77u);        // R7 last
    // Eight 4-byte slots lower R2 by 32.
    EXPECT_EQ(R(2), sp - 32);
    StepMachine(1);
    EXPECT_EQ(R(0), Symbol("again"));
    EXPECT_EQ(R(2), sp);
    EXPECT_EQ(R(3), 3u);
    EXPECT_EQ(R(7), 77u);

    // Changing the R0 slot in between sends pop-all elsewhere.
    Run("        mov r6, #6\n"
        "        push all\n"
        "        mov r6, sp\n"
        "        add r6, #32\n"
        "        mov [r6], #done\n"
        "        pop all\n"
        "        exit\n"
        "done:   mov r3, r6\n"
        "        exit\n");
    EXPECT_EQ(R(3), 6u);
}

TEST_F(InstructionTest, ExitHaltsWithAnyLowBitsAndLoopsRunOn) {
    for (uint8_t op : {0xF0, 0xF7, 0xFF}) {
        ASSERT_TRUE(Load(".byte " + std::to_string(op) + "\n"));
        // StepMachine returns the number of steps actually run: 1 here, because the first
        // instruction exits.
        EXPECT_EQ(StepMachine(5), 1u);
        EXPECT_EQ(Machine.Halt, 1u);
    }
    ASSERT_TRUE(Load("nop\nhere: jmp #here\n"));
    EXPECT_EQ(StepMachine(1000), 1000u);
    // The nop is one byte, so here is offset 1, and the jump to its own offset keeps R0 there for
    // all 1000 steps.
    EXPECT_EQ(R(0), 1u);
    EXPECT_EQ(Machine.Halt, 0u);
}

TEST_F(InstructionTest, RunWritesTheEndMessageAndResetRestoresRegisters) {
    Run("mov r3, #5\nexit\n");
    EXPECT_EQ(Machine.Halt, 0u); // cleared after the run
    ASSERT_GE(m_console.writes.size(), 2u);
    EXPECT_EQ(m_console.writes[m_console.writes.size() - 2], "\n");
    EXPECT_EQ(m_console.writes.back(), ConsoleText("程序运行结束，按任意键退出！"));
    Console.CursorX = 30;
    Console.CursorY = 40;
    ResetMachine();
    EXPECT_EQ(R(3), Machine.InitialR[3]);
    EXPECT_EQ(Console.CursorX, 0); // the console is cleared and homed
    EXPECT_EQ(Console.CursorY, 0);
}

} // namespace
