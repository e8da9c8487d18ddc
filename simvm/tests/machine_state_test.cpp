// ResetMachineState gives back everything a program holds and leaves the
// machine, the pens, the pictures, the surfaces and the data files as when the
// process started; the generator alone keeps its state.
#include "simvm/tests/machine_fixture.h"

#include "raster/pixel_buffer.h"
#include "simvm/data_files.h"
#include "simvm/lcd_link.h"
#include "simvm/machine_state.h"
#include "simvm/mem_vct.h"
#include "simvm/pens.h"
#include "simvm/pictures.h"
#include "simvm/string_table.h"
#include "simvm/surfaces.h"

#include <cstring>
#include <filesystem>
#include <utility>

namespace {
// Taken before main: the records are constant-initialised, so no other
// initialiser can have changed them before this copy.
const MachineRecord g_machineAtStart = Machine;

class MachineStateTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        m_previousFrames = SetFrameSink([](const PixelBuffer&) {});
        ASSERT_TRUE(LcdVctInit());
        std::filesystem::create_directory(m_root.file("Quillo"));
    }
    void TearDown() override {
        MachineTest::TearDown();
        LcdVctRelease();
        SetFrameSink(std::move(m_previousFrames));
    }
    FrameSink m_previousFrames;
};

TEST_F(MachineStateTest, ResetGivesTheRecordsOfAFreshProcess) {
    // A program that opens a data file and makes a surface.
    ASSERT_TRUE(Load("        mov r4, #1\n"
                     "        mov r5, #3\n"
                     "        mov r7, #name\n"
                     "        svb #48, #0\n"
                     "        svb #17, #0\n"
                     "        exit\n"
                     "name:   .string \"state.dat\"\n"));
    StepMachine(1000);
    ASSERT_NE(FileAt(3), nullptr);
    ASSERT_NE(SurfaceAt(0), nullptr);
    int32_t string = NewString();
    ASSERT_GT(string, 0);
    ASSERT_TRUE(SetString(string, reinterpret_cast<const uint8_t*>("text"), 4));
    int32_t picture = PictureSlot();
    ASSERT_GE(picture, 0);
    Pictures.InUse[picture] = 1;
    Pictures.Records[picture] =
        PictureRecord{2, 2, kPictureWithoutMask, new PixelBuffer(2, 2), nullptr};
    for (PenRecord& pen : Pens)
        pen = PenRecord{1, 2, 3, 4, 5, 6};
    Machine.Halt = 1;
    Machine.Data = DataArea{1, 2, 3};
    for (int i = 0; i < 8; ++i)
        Machine.R[i] = Machine.InitialR[i] = uint32_t(i + 100);
    Machine.Fault = MachineFault::Division;
    Machine.FaultOffset = 9;
    Machine.Random.state = 12345;

    ResetMachineState();

    EXPECT_EQ(MemVctCount(), 0) << "blocks still held";
    const MachineRecord& m = Machine;
    const MachineRecord& s = g_machineAtStart;
    EXPECT_EQ(m.Memory, s.Memory);
    EXPECT_EQ(m.MemorySize, s.MemorySize);
    EXPECT_EQ(m.Halt, s.Halt);
    EXPECT_EQ(m.Strings, s.Strings);
    EXPECT_EQ(m.StringCapacity, s.StringCapacity);
    EXPECT_EQ(m.Data.Start, s.Data.Start);
    EXPECT_EQ(m.Data.Cursor, s.Data.Cursor);
    EXPECT_EQ(m.Data.Size, s.Data.Size);
    EXPECT_EQ(std::memcmp(m.R, s.R, sizeof m.R), 0);
    EXPECT_EQ(std::memcmp(m.InitialR, s.InitialR, sizeof m.InitialR), 0);
    EXPECT_EQ(m.Fault, s.Fault);
    EXPECT_EQ(m.FaultOffset, s.FaultOffset);
    EXPECT_EQ(m.Random.state, 12345u) << "one generator per process";
    for (const PenRecord& pen : Pens) {
        EXPECT_EQ(pen.Style, 0);
        EXPECT_EQ(pen.Spare1, 0);
        EXPECT_EQ(pen.Colour, 0u);
        EXPECT_EQ(pen.Spare2, 0);
        EXPECT_EQ(pen.X, 0);
        EXPECT_EQ(pen.Y, 0);
    }
    EXPECT_EQ(Pictures.Records, nullptr);
    EXPECT_EQ(Pictures.InUse, nullptr);
    EXPECT_EQ(Pictures.Count, 0);
    for (int n = 0; n < kSurfaceCount; ++n)
        EXPECT_EQ(SurfaceAt(n), nullptr) << n;
    for (int n = 0; n < kFileCount; ++n)
        EXPECT_EQ(FileAt(n), nullptr) << n;
    // The string table starts over: the first new string is number 1 again.
    ASSERT_TRUE(CreateStringTable());
    EXPECT_EQ(NewString(), 1);
    ResetMachineState();
}
} // namespace
