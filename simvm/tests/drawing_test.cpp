#include "platform/beneath_file.h"
#include "platform/byte_file.h"
#include "platform/png_file.h"
#include "simvm/lcd_link.h"
#include "simvm/pictures.h"
#include "simvm/surfaces.h"
#include "simvm/tests/bitmap_writer.h"
#include "simvm/tests/machine_fixture.h"

#include <filesystem>
#include <map>
#include <new>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000; // colour references
constexpr uint32_t kMagenta = 0xFF00FF;

class DrawingTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        m_previousFrames = SetFrameSink([this](const PixelBuffer&) { ++m_frames; });
        ASSERT_TRUE(LcdVctInit());
        std::filesystem::create_directory(m_root.file("Quillo"));
    }
    void TearDown() override {
        MachineTest::TearDown();
        LcdVctRelease();
        SetFrameSink(std::move(m_previousFrames));
    }
    // Loads and runs a program to its end, without the end message on the screen.
    void Draw(const std::string& source) {
        if (!Load(source)) return;
        m_frames = 0;
        StepMachine(1000000);
        EXPECT_EQ(Machine.Fault, MachineFault::None);
    }
    // A pixel of the screen or of a surface as a colour reference.
    static uint32_t At(int x, int y, int surface = -1) {
        const PixelBuffer& b = surface < 0 ? *Screen.Bitmap : SurfaceAt(surface)->Context.Bitmap;
        return colour_of(b.get(x, y));
    }
    // The pixels of one row from x0 to x1 (inclusive) as colour references.
    static std::vector<uint32_t> Row(int y, int x0, int x1, int surface = -1) {
        std::vector<uint32_t> row;
        for (int x = x0; x <= x1; ++x)
            row.push_back(At(x, y, surface));
        return row;
    }
    void WriteQuillo(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(write_whole_file(m_root.file("Quillo/" + name), bytes.data(), bytes.size()));
    }

    FrameSink m_previousFrames;
    int m_frames = 0;
};

TEST_F(DrawingTest, SurfacesFillTheirTenSlotsAndCopyToTheScreen) {
    std::string source;
    for (int i = 0; i < 11; ++i)
        source += "        svb #17, #0\n        mov [out+" + std::to_string(4 * i) + "], r7\n";
    source += "        mov r7, #3\n"
              "        svb #18, #0\n"
              "        mov r7, #99              ; outside the table: nothing\n"
              "        svb #18, #0\n"
              "        svb #17, #0\n"
              "        mov [out+44], r7\n"
              "        mov r7, #fill            ; green square on surface 3 only\n"
              "        svb #23, #0\n"
              "        mov r6, #5               ; surface 3 onto surface 5\n"
              "        mov r7, #3\n"
              "        svb #22, #0\n"
              "        mov r6, #-1              ; surface 5, part of it, onto the screen\n"
              "        mov r7, #copy\n"
              "        svb #43, #0\n"
              "        exit\n"
              "fill:   .word 0x00FF00, 2, 2, 10, 10, 3\n"
              "copy:   .word 5, -1, 10, 11, 2, 1, 40, 50\n"
              "out:    .zero 48\n";
    Draw(source);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Word(Symbol("out") + 4 * uint32_t(i)), uint32_t(i));
    EXPECT_EQ(Word(Symbol("out") + 40), 0xFFFFFFFFu);
    EXPECT_EQ(Word(Symbol("out") + 44), 3u);
    EXPECT_EQ(At(10, 10, 5), kGreen);
    EXPECT_EQ(At(11, 11, 5), kGreen);
    // Only the 1 × 2 column at (11, 10) reached the screen, at (50, 40).
    EXPECT_EQ(Row(40, 49, 51), (std::vector<uint32_t>{0, kGreen, 0}));
    EXPECT_EQ(At(50, 41), kGreen);
    EXPECT_EQ(At(50, 42), 0u);
    EXPECT_EQ(m_frames, 1); // the copy onto the screen only
    ResetMachine();
    for (int i = 0; i < kSurfaceCount; ++i)
        EXPECT_EQ(SurfaceAt(i), nullptr);
}

TEST_F(DrawingTest, FillsPixelsAndReadingThemBack) {
    Draw("        mov r7, #one\n"
         "        svb #23, #0\n"
         "        mov r7, #none\n"
         "        svb #23, #0\n"
         "        mov r7, #pixel\n"
         "        svb #24, #0\n"
         "        mov r7, #read\n"
         "        svb #25, #0\n"
         "        mov r3, r7\n"
         "        mov r7, #outside\n"
         "        svb #25, #0\n"
         "        mov r4, r7\n"
         "        exit\n"
         "one:    .word 0x0000FF, 1, 1, 20, 30, 0   ; target 0 is an empty slot: the screen\n"
         "none:   .word 0x00FF00, 5, 0, 20, 30, -7\n"
         "pixel:  .word 0xFF0000, 21, 30, 12\n"
         "read:   .word 21, 30, 77\n"
         "outside: .word 240, 0, 10\n");
    EXPECT_EQ(At(30, 20), kRed);
    EXPECT_EQ(At(31, 20), 0u);
    EXPECT_EQ(At(30, 22), 0u);
    EXPECT_EQ(At(30, 21), kBlue);
    EXPECT_EQ(R(3), kBlue);
    EXPECT_EQ(R(4), 0xFFFFFFFFu);
    EXPECT_EQ(m_frames, 3); // each fill and pixel, the read none
}

TEST_F(DrawingTest, PenLinesLeaveOutTheirEndAndContinueFromIt) {
    Draw("        mov r7, #red\n"
         "        svb #64, #0\n"
         "        mov r5, #10\n"
         "        mov r6, #0\n"
         "        mov r7, #0\n"
         "        svb #66, #0\n"
         "        mov r6, #3\n"
         "        svb #67, #0\n"
         "        mov r7, #3\n"
         "        svb #67, #0\n"
         "        exit\n"
         "red:    .word 0x0000FF, 0, 0, 10\n");
    EXPECT_EQ(Row(0, 0, 3), (std::vector<uint32_t>{kRed, kRed, kRed, kRed}));
    EXPECT_EQ(At(3, 1), kRed);
    EXPECT_EQ(At(3, 2), kRed);
    EXPECT_EQ(At(3, 3), 0u);
    EXPECT_EQ(At(4, 0), 0u);
}

TEST_F(DrawingTest, PenNumbersOutsideTheTableArePenTenOnTheScreen) {
    Draw("        svb #17, #0              ; surface 0: pen 0 draws there\n"
         "        mov r7, #pen12\n"
         "        svb #64, #0\n"
         "        mov r7, #pen0\n"
         "        svb #64, #0\n"
         "        mov r5, #-1\n"
         "        mov r6, #5\n"
         "        mov r7, #50\n"
         "        svb #66, #0\n"
         "        mov r6, #8\n"
         "        svb #67, #0              ; pen -1: pen 10, moved by pen -1\n"
         "        mov r5, #0\n"
         "        mov r6, #2\n"
         "        mov r7, #0\n"
         "        svb #67, #0\n"
         "        exit\n"
         "pen12:  .word 0x0000FF, 0, 0, 12\n"
         "pen0:   .word 0x00FF00, 0, 0, 0\n");
    EXPECT_EQ(Row(50, 4, 8), (std::vector<uint32_t>{0, kRed, kRed, kRed, 0}));
    EXPECT_EQ(Row(0, 0, 2, 0), (std::vector<uint32_t>{kGreen, kGreen, At(2, 0, 0)}));
    EXPECT_EQ(At(0, 0), 0u);
}

TEST_F(DrawingTest, RectangleOutlinesIncludeTheirRightAndBottom) {
    Draw("        mov r7, #red\n"
         "        svb #64, #0\n"
         "        mov r7, #dot\n"
         "        svb #68, #0\n"
         "        mov r7, #box\n"
         "        svb #68, #0\n"
         "        exit\n"
         "red:    .word 0x0000FF, 0, 0, 10\n"
         "dot:    .word 7, 7, 7, 7, 10\n"
         "box:    .word 20, 10, 30, 25, 10    ; corners the other way round\n");
    EXPECT_EQ(Row(7, 6, 8), (std::vector<uint32_t>{0, kRed, 0}));
    EXPECT_EQ(At(7, 6), 0u);
    EXPECT_EQ(At(7, 8), 0u);
    EXPECT_EQ(Row(20, 9, 26), [] {
        std::vector<uint32_t> r(18, kRed);
        r.front() = r.back() = 0;
        return r;
    }());
    EXPECT_EQ(At(10, 30), kRed);
    EXPECT_EQ(At(25, 30), kRed);
    EXPECT_EQ(At(25, 31), 0u);
    EXPECT_EQ(At(17, 25), 0u); // hollow
}

// Each pen style of the circle service, on surface 0 whose fresh context paints
// the gaps of a 1-pixel pen white.
TEST_F(DrawingTest, CircleStyles) {
    int solid = 0;
    for (int style = 0; style <= 6; ++style) {
        SCOPED_TRACE(style);
        Draw("        svb #17, #0\n"
             "        mov r7, #blank\n"
             "        svb #23, #0\n"
             "        mov r7, #pen\n"
             "        svb #64, #0\n"
             "        mov r7, #circle\n"
             "        svb #69, #0\n"
             "        mov r7, #huge\n"
             "        svb #69, #0\n"
             "        exit\n"
             "blank:  .word 0x808080, 100, 100, 0, 0, 0\n"
             "pen:    .word 0x0000FF, 0, " +
             std::to_string(style) +
             ", 0\n"
             "circle: .word 10, 50, 40, 0\n"
             "huge:   .word 0x7FFFFFFF, 50, 40, 0\n");
        int red = 0, white = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                red += At(x, y, 0) == kRed;
                white += At(x, y, 0) == 0xFFFFFF;
            }
        // The box runs from 30 to 49 across and 40 to 59 down.
        EXPECT_EQ(At(29, 50, 0), 0x808080u);
        EXPECT_EQ(At(50, 50, 0), 0x808080u);
        if (style == 0) solid = red;
        if (style == 0 || style == 6) {
            EXPECT_EQ(red, solid);
            EXPECT_EQ(white, 0);
            EXPECT_EQ(At(30, 50, 0), kRed);
            EXPECT_EQ(At(49, 50, 0), kRed);
        } else if (style == 5) {
            EXPECT_EQ(red + white, 0);
        } else {
            EXPECT_GT(red, 0);
            EXPECT_GT(white, 0);
            EXPECT_EQ(red + white, solid);
        }
    }
}

TEST_F(DrawingTest, DashedLinesPaintTheirGapsInTheBackground) {
    Draw("        svb #17, #0\n"
         "        mov r7, #dash\n"
         "        svb #64, #0\n"
         "        mov r5, #0\n"
         "        mov r6, #0\n"
         "        mov r7, #0\n"
         "        svb #66, #0\n"
         "        mov r6, #10\n"
         "        svb #67, #0\n"
         "        exit\n"
         "dash:   .word 0x0000FF, 0, 1, 0\n");
    const uint32_t w = 0xFFFFFF;
    EXPECT_EQ(Row(0, 0, 10, 0), (std::vector<uint32_t>{kRed, kRed, kRed, kRed, kRed, kRed, w, w,
                                                       kRed, kRed, At(10, 0, 0)}));
}

class PictureTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // Picture 1: 3 × 2 with a magenta hole; picture 2: all magenta. The
        // writer takes pixels (0x00RRGGBB), not colour references.
        WriteQuillo(
            "pics.rlb",
            ResourceLibrary(
                {BitmapFile(3, 2, {0xFF0000, 0xFF00FF, 0x00FF00, 0x0000FF, 0x0000FF, 0x0000FF}),
                 BitmapFile(2, 2, std::vector<uint32_t>(4, 0xFF00FF))}));
    }
};

TEST_F(PictureTest, LoadsMeasuresAndDrawsPictures) {
    Draw("        mov r7, #fill\n"
         "        svb #23, #0\n"
         "        mov r6, #1\n"
         "        mov r7, #name\n"
         "        svb #19, #0\n"
         "        mov [out], r7\n"
         "        mov r6, #2\n"
         "        mov r7, #name\n"
         "        svb #19, #0\n"
         "        mov [out+4], r7\n"
         "        mov r7, [out]\n"
         "        svb #40, #0\n"
         "        mov [out+8], r7\n"
         "        mov r7, [out]\n"
         "        svb #41, #0\n"
         "        mov [out+12], r7\n"
         "        mov r7, #99\n"
         "        svb #40, #0              ; outside the table: R7 stays\n"
         "        mov [out+16], r7\n"
         "        mov r7, #opaque\n"
         "        svb #20, #0\n"
         "        mov r7, #masked\n"
         "        svb #20, #0\n"
         "        mov r7, #magenta\n"
         "        svb #20, #0\n"
         "        mov r7, #other\n"
         "        svb #20, #0              ; no such mode: nothing\n"
         "        exit\n"
         "fill:   .word 0x808080, 10, 10, 0, 0, -1\n"
         "opaque: .word 0, 0, 0, 2, 3, 0, 0, 0, -1\n"
         "masked: .word 1, 0, 0, 2, 3, 4, 0, 0, -1\n"
         "magenta: .word 1, 0, 0, 2, 2, 6, 0, 1, -1\n"
         "other:  .word 2, 0, 0, 2, 3, 6, 5, 0, -1\n"
         "name:   .string \"pics.rlb\"\n"
         "out:    .zero 20\n");
    EXPECT_EQ(Word(Symbol("out")), 0u);
    EXPECT_EQ(Word(Symbol("out") + 4), 1u);
    EXPECT_EQ(Word(Symbol("out") + 8), 3u);
    EXPECT_EQ(Word(Symbol("out") + 12), 2u);
    EXPECT_EQ(Word(Symbol("out") + 16), 99u);
    // Opaque: the magenta pixel was turned black when the mask was cut.
    EXPECT_EQ(Row(0, 0, 3), (std::vector<uint32_t>{kRed, 0, kGreen, 0x808080}));
    EXPECT_EQ(Row(1, 0, 2), (std::vector<uint32_t>{kBlue, kBlue, kBlue}));
    // Transparent: the grey shows through the hole.
    EXPECT_EQ(Row(4, 0, 2), (std::vector<uint32_t>{kRed, 0x808080, kGreen}));
    // An all-magenta picture drawn transparently leaves everything as it was.
    EXPECT_EQ(Row(6, 0, 2), (std::vector<uint32_t>{0x808080, 0x808080, 0x808080}));
    EXPECT_EQ(At(5, 6), 0x808080u);
    // A reset deletes the pictures and gives the table back.
    ResetMachine();
    EXPECT_EQ(Pictures.Count, 0);
    EXPECT_EQ(Pictures.Records, nullptr);
}

TEST_F(PictureTest, NamesThatOpenNothing) {
    WriteQuillo("../outside.rlb", ResourceLibrary({BitmapFile(1, 1, {0})}));
    for (const char* name : {"missing.rlb", "..\\\\outside.rlb", "../outside.rlb",
                             "sub\\\\..\\\\..\\\\outside.rlb", "C:pics.rlb", "/pics.rlb", ""}) {
        SCOPED_TRACE(name);
        Draw(std::string("        mov r6, #1\n"
                         "        mov r7, #name\n"
                         "        svb #19, #0\n"
                         "        exit\n"
                         "name:   .string \"") +
             name + "\"\n");
        EXPECT_EQ(R(7), 0xFFFFFFFFu);
        EXPECT_EQ(Pictures.Count, 10); // the table grew all the same
    }
    // A library reached through a link, to the file or to its folder, is outside
    // the folder; a FIFO does not hold the open. Both ways of looking names up.
    namespace fs = std::filesystem;
    fs::create_directory(m_root.file("elsewhere"));
    WriteQuillo("../elsewhere/pics.rlb", ResourceLibrary({BitmapFile(1, 1, {0})}));
    fs::create_symlink("../outside.rlb", m_root.file("Quillo/link.rlb"));
    fs::create_symlink("../elsewhere", m_root.file("Quillo/folder"));
    ASSERT_EQ(mkfifo(m_root.file("Quillo/fifo.rlb").c_str(), 0600), 0);
    for (bool walk : {false, true}) {
        force_beneath_walk(walk);
        for (const char* name : {"link.rlb", "folder\\\\pics.rlb", "fifo.rlb"}) {
            SCOPED_TRACE(std::string(name) + (walk ? " walking" : ""));
            Draw(std::string("        mov r6, #1\n"
                             "        mov r7, #name\n"
                             "        svb #19, #0\n"
                             "        exit\n"
                             "name:   .string \"") +
                 name + "\"\n");
            EXPECT_EQ(R(7), 0xFFFFFFFFu);
        }
    }
    force_beneath_walk(false);
    // Picture numbers beyond the library's offset table, and a name too long
    // for the path buffer.
    Draw("        mov r6, #1000\n"
         "        mov r7, #name\n"
         "        svb #19, #0\n"
         "        mov r3, r7\n"
         "        mov r6, #1\n"
         "        mov r7, #long\n"
         "        svb #19, #0\n"
         "        exit\n"
         "name:   .string \"pics.rlb\"\n"
         "long:   .string \"" +
         std::string(120, 'a') + "\"\n");
    EXPECT_EQ(R(3), 0xFFFFFFFFu);
    EXPECT_EQ(R(7), 0xFFFFFFFFu);
}

// An RLE8 bitmap file claiming width × height, its pixel data `lines` end-of-line
// codes and the end code: small however large the claim.
std::vector<uint8_t> ClaimingRle8(int32_t width, int32_t height, uint32_t lines) {
    std::vector<uint8_t> out = {'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t bits = 14 + 40 + 1024, data = 2 * lines + 2;
    put32(bits + data);
    put32(0);
    put32(bits);
    for (uint32_t v :
         {40u, uint32_t(width), uint32_t(height), 1u | 8u << 16, 1u, data, 0u, 0u, 0u, 0u})
        put32(v);
    out.resize(bits, 0); // a black palette
    out.resize(bits + 2 * lines, 0);
    out.push_back(0);
    out.push_back(1);
    return out;
}

// Screens, surfaces and pictures beyond the drawing limits (no side above 4096,
// 32 Mi pixels in all) are refused as the services refuse anything: a screen
// size changes nothing, a surface or a picture leaves R7 at -1. Pictures are
// refused from their headers, however small the file.
TEST_F(PictureTest, DrawingLimitsRefuseOversizedRequests) {
    const int32_t width = Screen.Width, height = Screen.Height;
    for (auto [w, h] : {std::pair{4097, 100}, {100, 4097}, {16384, 16384}, {32767, 2}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Draw("        mov r6, #" + std::to_string(w) + "\n        mov r7, #" + std::to_string(h) +
             "\n        svb #16, #0\n        exit\n");
        EXPECT_EQ(Screen.Width, width);
        EXPECT_EQ(Screen.Height, height);
        ASSERT_NE(Screen.Bitmap, nullptr);
        EXPECT_EQ(Screen.Bitmap->width(), width);
    }
    const struct {
        const char* what;
        std::vector<uint8_t> bitmap;
        uint32_t r7;
    } pictures[] = {
        {"4096 x 1 fits", BitmapFile(4096, 1, std::vector<uint32_t>(4096, 0)), 0},
        {"4097 x 1", BitmapFile(4097, 1, std::vector<uint32_t>(4097, 0)), 0xFFFFFFFF},
        {"RLE8 16384 x 16384 in 2 MB", ClaimingRle8(16384, 16384, 1 << 20), 0xFFFFFFFF},
        {"RLE8 4096 x 4096 with its mask over the budget", ClaimingRle8(4096, 4096, 1 << 16),
         0xFFFFFFFF},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.what);
        WriteQuillo("big.rlb", ResourceLibrary({p.bitmap}));
        Draw("        mov r6, #1\n"
             "        mov r7, #name\n"
             "        svb #19, #0\n"
             "        exit\n"
             "name:   .string \"big.rlb\"\n");
        EXPECT_EQ(R(7), p.r7);
        ResetMachine();
    }
    // The largest screen leaves room for one surface of its size, not two.
    Draw("        mov r6, #4096\n"
         "        mov r7, #4096\n"
         "        svb #16, #0\n"
         "        svb #17, #0\n"
         "        mov r3, r7\n"
         "        svb #17, #0\n"
         "        exit\n");
    EXPECT_EQ(Screen.Width, 4096);
    EXPECT_EQ(R(3), 0u);
    EXPECT_EQ(R(7), 0xFFFFFFFFu);
}

// Memory refused inside a service (here the frame's copy when a pixel is set
// on the screen) fails that service alone: the program runs on.
TEST_F(DrawingTest, RefusedMemoryFailsOnlyTheService) {
    ASSERT_TRUE(Load("        mov r7, #pixel\n"
                     "        svb #24, #0\n"
                     "        mov r3, #5\n"
                     "        exit\n"
                     "pixel:  .word 0x0000FF, 1, 1, -1\n"));
    FrameSink counting = SetFrameSink([](const PixelBuffer&) { throw std::bad_alloc(); });
    StepMachine(1000);
    SetFrameSink(std::move(counting));
    EXPECT_EQ(Machine.Fault, MachineFault::None);
    EXPECT_EQ(R(3), 5u);
    EXPECT_EQ(At(1, 1), kRed);
}

// The decoder refuses a huge claim before allocating: a simulator limited to
// 1 GB of address space loads such a library without running out, and the
// program carries on past the refusal.
TEST_F(PictureTest, HugePictureClaimIsRefusedWithoutTheMemory) {
    Assembly a;
    ASSERT_TRUE(assemble("        mov r6, #1\n"
                         "        mov r7, #name\n"
                         "        svb #19, #0\n"
                         "        svb #0, r7\n"
                         "        exit\n"
                         "name:   .string \"big.rlb\"\n",
                         a));
    const std::string folder = m_root.file("huge");
    std::filesystem::create_directory(folder);
    const auto program = program_file(a.image);
    ASSERT_TRUE(write_whole_file(folder + "/huge.bin", program.data(), program.size()));
    const auto library = ResourceLibrary({ClaimingRle8(16384, 16384, 1 << 20)});
    ASSERT_TRUE(write_whole_file(folder + "/big.rlb", library.data(), library.size()));
    // The sanitizers reserve far more address space than any limit allows.
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit;
#else
    const std::string limit = "ulimit -v 1000000; ";
#endif
    const std::string command = limit + "timeout -s KILL 60 " + std::string(SIMVM_EXECUTABLE) +
                                " --run " + folder + "/huge.bin 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
    EXPECT_EQ(output.substr(0, 3), "-1\n") << output;
}

// The whole way: an assembled program that draws with pens, a surface and a
// picture, run headless, its last frame compared with the screen worked out
// from the program by hand. It ends in a pause of 49 days that the time-out
// must cut short.
TEST_F(PictureTest, HeadlessRunDrawsTheExpectedScreen) {
    Assembly a;
    ASSERT_TRUE(assemble("        svb #17, #0              ; surface 0, grey\n"
                         "        mov r7, #grey\n"
                         "        svb #23, #0\n"
                         "        mov r7, #pen\n"
                         "        svb #64, #0\n"
                         "        mov r7, #circle\n"
                         "        svb #69, #0\n"
                         "        mov r7, #box\n"
                         "        svb #68, #0\n"
                         "        mov r5, #0\n"
                         "        mov r6, #2\n"
                         "        mov r7, #2\n"
                         "        svb #66, #0\n"
                         "        mov r6, #37\n"
                         "        mov r7, #27\n"
                         "        svb #67, #0\n"
                         "        mov r6, #1\n"
                         "        mov r7, #name\n"
                         "        svb #19, #0\n"
                         "        mov [pic+28], r7\n"
                         "        mov r7, #pic\n"
                         "        svb #20, #0\n"
                         "        mov r7, #0\n"
                         "        svb #21, #0              ; the surface onto the screen\n"
                         "        mov r7, #green\n"
                         "        svb #64, #0\n"
                         "        mov r5, #10\n"
                         "        mov r6, #0\n"
                         "        mov r7, #29\n"
                         "        svb #66, #0\n"
                         "        mov r6, #40\n"
                         "        svb #67, #0\n"
                         "        mov r7, #0xFFFFFFFF\n"
                         "        svb #27, #0\n"
                         "        exit\n"
                         "grey:   .word 0x404040, 30, 40, 0, 0, 0\n"
                         "pen:    .word 0x00FFFF, 0, 0, 0\n"
                         "circle: .word 9, 15, 20, 0\n"
                         "box:    .word 25, 35, 4, 4, 0\n"
                         "pic:    .word 1, 0, 0, 2, 3, 10, 30, 0, 0\n"
                         "green:  .word 0x00FF00, 0, 1, 10\n"
                         "name:   .string \"pics.rlb\"\n",
                         a));
    // The picture library sits beside the program, as a headless run expects.
    const std::string folder = m_root.file("e2e");
    std::filesystem::create_directory(folder);
    const auto program = program_file(a.image);
    ASSERT_TRUE(write_whole_file(folder + "/draw.bin", program.data(), program.size()));
    std::filesystem::copy_file(m_root.file("Quillo/pics.rlb"), folder + "/pics.rlb");
    const std::string shot = m_root.file("shot.png");
    const std::string command = "timeout --preserve-status -s KILL 60 " +
                                std::string(SIMVM_EXECUTABLE) + " --run " + folder +
                                "/draw.bin --timeout 1 --screen " + shot + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 124); // simvm's own time-out
    // The 40 x 30 grey surface at the top left holds: the rectangle through
    // 4 … 35 and 4 … 25; the circle of radius 9 about (20, 15), the outer pixels
    // of the disc in its box 11 … 28 x 6 … 23; the line from (2, 2) towards
    // (37, 27) without its end point, y = 2 + (x - 2) * 25 / 35 rounded; picture
    // 1 at (30, 10) with its magenta hole left grey. Then the dashed green line
    // across row 29 (6 on, 2 off, the gaps in the black background colour).
    // Everything else stays black.
    static const char* const expected[] = {
        "........................................", "........................................",
        "..Y.....................................", "...YY...................................",
        "....YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY....", "....Y.Y............................Y....",
        "....Y..YY........YYYYYY............Y....", "....Y....Y.....YY......YY..........Y....",
        "....Y.....YY..Y..........Y.........Y....", "....Y.......YY............Y........Y....",
        "....Y.......YY.............Y..R.g..Y....", "....Y.......Y.YY...........Y..BBB..Y....",
        "....Y......Y....Y...........Y......Y....", "....Y......Y.....YY.........Y......Y....",
        "....Y......Y.......Y........Y......Y....", "....Y......Y........Y.......Y......Y....",
        "....Y......Y.........YY.....Y......Y....", "....Y......Y...........Y....Y......Y....",
        "....Y.......Y...........YY.Y.......Y....", "....Y.......Y.............YY.......Y....",
        "....Y........Y............YY.......Y....", "....Y.........Y..........Y..YY.....Y....",
        "....Y..........YY......YY.....Y....Y....", "....Y............YYYYYY........YY..Y....",
        "....Y............................Y.Y....", "....YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY....",
        "...................................YY...", "........................................",
        "........................................", "gggggg  gggggg  gggggg  gggggg  gggggg  ",
    };
    const std::map<char, uint32_t> colour = {{'.', 0x404040}, {'Y', 0xFFFF00}, {'R', 0xFF0000},
                                             {'g', 0x00FF00}, {'B', 0x0000FF}, {' ', 0x000000}};
    PngImage got;
    ASSERT_TRUE(read_png_file(shot, got));
    ASSERT_EQ(got.width, 320u);
    ASSERT_EQ(got.height, 240u);
    ASSERT_EQ(got.pixels.size(), size_t(got.width) * got.height * got.channels);
    int wrong = 0;
    for (uint32_t y = 0; y < got.height; ++y)
        for (uint32_t x = 0; x < got.width; ++x) {
            const char want = y < 30 && x < 40 ? expected[y][x] : ' ';
            const uint8_t* rgb = &got.pixels[(size_t(y) * got.width + x) * got.channels];
            const uint32_t pixel = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
            if (pixel != colour.at(want) && ++wrong <= 10)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << pixel
                              << ", expected '" << want << "'";
        }
    EXPECT_EQ(wrong, 0) << "compare " << shot;
}

} // namespace
