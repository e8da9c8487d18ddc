/*
 * Tests for the block registry: its size limit comes from the [MEM] memstack key of the sim ini,
 * with a default when there is no file, and it refuses a request that reaches that limit. Freeing
 * moves the last slot into the freed one, while an unknown block only raises a message box. The
 * slot count is fixed, and a leak is reported at release. m_boxes gathers the message boxes the
 * fixture sees.
 */
#include "simvm/mem_vct.h"
#include "simvm/program_file.h"
#include "simvm/tests/machine_fixture.h"

namespace {

using MemVctTest = MachineTest;

TEST_F(MemVctTest, SizeLimitComesFromSimIni) {
    EXPECT_EQ(MemVctLimit(), 0x4000000u); // no file: the default
    MemVctRelease();
    WriteSimIni("[LCD]\nwidth=160\n[MEM]\nmemstack=100\n");
    ASSERT_TRUE(MemVctInit());
    EXPECT_EQ(MemVctLimit(), 100u);
    // With a limit of 100, a request of 100 is refused and 99 is accepted, so a block must stay
    // below the limit.
    EXPECT_EQ(MemAlloc(100), nullptr);
    void* block = MemAlloc(99);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MemVctCount(), 1);
    MemFree(block);
    EXPECT_EQ(MemVctCount(), 0);
}

TEST_F(MemVctTest, FreeingMovesTheLastSlotAndRejectsUnknownBlocks) {
    void* a = MemAlloc(8);
    void* b = MemAlloc(8);
    void* c = MemAlloc(8);
    MemFree(a);
    EXPECT_EQ(MemVctCount(), 2);
    // Freeing a empties slot 0, and c moves there from the last slot, 2; b keeps slot 1.
    EXPECT_EQ(MemVctSlot(0), c);
    EXPECT_EQ(MemVctSlot(1), b);
    EXPECT_TRUE(m_boxes.empty());

    // a is no longer held, so this free leaves the count at 2 and raises one message box.
    MemFree(a);
    EXPECT_EQ(MemVctCount(), 2);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"|MEM VCT release memory error!"});
    MemFree(b);
    MemFree(c);
}

TEST_F(MemVctTest, RefusesTheSlotAfterTheLast) {
    std::vector<void*> blocks;
    for (int i = 0; i < kMemVctSlots; ++i)
        blocks.push_back(MemAlloc(1));
    EXPECT_EQ(MemVctCount(), kMemVctSlots);
    // Every one of the kMemVctSlots slots is taken, so the next request gets nullptr.
    EXPECT_EQ(MemAlloc(1), nullptr);
    for (void* block : blocks)
        MemFree(block);
    EXPECT_EQ(MemVctCount(), 0);
}

TEST_F(MemVctTest, ReportsHeldBlocksAtRelease) {
    Run("mov r7, #0\n sva r7, #2\n mov r6, #text\n sva r3, #5\n exit\ntext: .string \"abc\"\n");
    ReleaseMachine();
    EXPECT_EQ(MemVctCount(), 0); // the program's string went with the machine
    MemAlloc(4);
    MemVctRelease();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"|MEM VCT has res leak!"});
    // Opens the registry again after the release above, so the test ends with it open.
    ASSERT_TRUE(MemVctInit());
}

} // namespace
