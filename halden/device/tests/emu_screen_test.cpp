/*
 * Tests EmuScreen's own pixel store, its clipping, its ink matching, what it hands to a sink, and
 * how it behaves after Create fails. Each test builds its own EmuScreen with Create before
 * drawing. picture_bytes copies the raw buffer so that whole pictures can be compared byte for
 * byte. RecordingSink captures what Show passes on. The last test installs a failed screen as
 * g_screen to check that the primitives draw nothing through it.
 */
#include "halden/device/emu_screen.h"
#include "halden/device/screen_primitives.h"
#include "halden/device/testing/screen_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr uint32_t kInk = make_colour(0x00, 0x00, 0x0F);

// Copies width * height * 3 bytes from Pixels(), which is the whole buffer at three bytes a pixel;
// the product is computed in size_t.
std::vector<uint8_t> picture_bytes(const EmuScreen& s) {
    return {s.Pixels(), s.Pixels() + size_t(s.Width()) * size_t(s.Height()) * 3};
}

// Counts sink calls and keeps the arguments of the last one. The lambda captures this, so the
// RecordingSink must outlive any screen that holds its sink.
struct RecordingSink {
    int calls = 0, x = 0, y = 0;
    ScreenBitmapInfo info;
    const uint8_t* pixels = nullptr;
    ScreenSink sink() {
        return [this](int px, int py, const ScreenBitmapInfo& i, const uint8_t* p) {
            ++calls;
            x = px;
            y = py;
            info = i;
            pixels = p;
        };
    }
};

} // namespace

TEST(EmuScreen, KeepsBottomUpBlueGreenRedPixels) {
    EmuScreen s;
    ASSERT_TRUE(s.Create(160, 96));
    std::vector<uint8_t> bytes = picture_bytes(s);
    ASSERT_EQ(bytes.size(), 160u * 96u * 3u);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        ASSERT_EQ(bytes[i], 0x54) << i; // blue
        ASSERT_EQ(bytes[i + 1], 0xA7) << i;
        ASSERT_EQ(bytes[i + 2], 0xA7) << i;
    }

    s.PutPixel(0, 0, make_colour(1, 2, 3));    // top row: stored last
    s.PutPixel(159, 95, make_colour(4, 5, 6)); // bottom row: stored first
    s.PutPixel(5, 1, make_colour(7, 8, 9));
    const uint8_t* p = s.Pixels();
    // Rows are stored bottom-up, so screen row y starts at byte (95 - y) * 160 * 3, and colours
    // come back reversed: make_colour(1, 2, 3) at row 0 reads 3, 2, 1 at offset 95 * 160 * 3.
    EXPECT_EQ(std::vector<uint8_t>(p + 95 * 160 * 3, p + 95 * 160 * 3 + 3),
              (std::vector<uint8_t>{3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(p + 159 * 3, p + 160 * 3), (std::vector<uint8_t>{6, 5, 4}));
    // Pixel (5, 1) lies in stored row 94, so its offset is (94 * 160 + 5) * 3.
    EXPECT_EQ(std::vector<uint8_t>(p + (94 * 160 + 5) * 3, p + (94 * 160 + 6) * 3),
              (std::vector<uint8_t>{9, 8, 7}));

    // Clear must restore the exact bytes of the fresh picture captured above.
    s.Clear();
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(p[i], bytes[i]) << i;
}

TEST(EmuScreen, IgnoresPixelsOutsideThePicture) {
    EmuScreen s;
    ASSERT_TRUE(s.Create(160, 96));
    s.SetInkColour(kInk);
    std::vector<uint8_t> before = picture_bytes(s);
    // Each point lies just past an edge or at an int extreme; none of them may land anywhere in
    // the buffer.
    const int outside[][2] = {{160, 0}, {0, 96}, {-1, 0}, {0, -1}, {INT_MIN, 5}, {5, INT_MAX}};
    for (auto [x, y] : outside) {
        s.PutInk(x, y);
        EXPECT_FALSE(s.IsInk(x, y)) << x << "," << y;
    }
    EXPECT_EQ(picture_bytes(s), before);
}

TEST(EmuScreen, FilledBoxesAreThePixelsTheyCoverInsideThePicture) {
    struct Case {
        int x0, y0, x1, y1;
    };
    // The last case has reversed x (6 > 3), so the reference loop below paints nothing and FillBox
    // must paint nothing too.
    const Case cases[] = {{3, 2, 7, 5},   {150, 90, 200, 300},
                          {-5, -5, 2, 1}, {INT_MIN, 10, INT_MAX, 10},
                          {4, 4, 4, 4},   {6, 2, 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        EmuScreen filled, pointed;
        ASSERT_TRUE(filled.Create(160, 96));
        ASSERT_TRUE(pointed.Create(160, 96));
        filled.FillBox(c.x0, c.y0, c.x1, c.y1, kInk);
        // The reference loop puts pixels over the box limited to one pixel beyond each edge, so
        // clipped points are still tried. The int64_t counters keep ++ from overflowing at an
        // INT_MAX end.
        for (int64_t y = std::max(c.y0, -1); y <= std::min(c.y1, 97); ++y)
            for (int64_t x = std::max(c.x0, -1); x <= std::min(c.x1, 161); ++x)
                pointed.PutPixel(int(x), int(y), kInk);
        EXPECT_EQ(picture_bytes(filled), picture_bytes(pointed));
    }
}

// IsInk compares the stored colour with the current ink colour and does not remember how the pixel
// was set, so changing the ink colour changes which pixels count as ink.
TEST(EmuScreen, InkIsWhatMatchesTheCurrentInkColour) {
    EmuScreen s;
    ASSERT_TRUE(s.Create(160, 96));
    s.SetInkColour(kInk);
    s.PutPixel(3, 3, kInk); // set with the ink's colour, not through PutInk
    s.PutInk(4, 4);
    EXPECT_TRUE(s.IsInk(3, 3));
    EXPECT_TRUE(s.IsInk(4, 4));
    EXPECT_FALSE(s.IsInk(5, 5));

    s.SetInkColour(make_colour(0xFF, 0, 0));
    EXPECT_FALSE(s.IsInk(3, 3));
    EXPECT_FALSE(s.IsInk(4, 4));
    s.PutInk(5, 5);
    EXPECT_TRUE(s.IsInk(5, 5));
}

TEST(EmuScreen, ShowHandsTheWholePictureToTheSink) {
    RecordingSink sink;
    EmuScreen s;
    ASSERT_TRUE(s.Create(160, 96));
    // set_sink returns false here, on a screen that has had no sink before.
    EXPECT_FALSE(s.set_sink(sink.sink())) << "no sink before";
    s.Show(70, 30);
    ASSERT_EQ(sink.calls, 1);
    EXPECT_EQ(sink.x, 70);
    EXPECT_EQ(sink.y, 30);
    // The sink receives the screen's own buffer pointer along with the picture's size and format.
    EXPECT_EQ(sink.pixels, s.Pixels());
    EXPECT_EQ(sink.info.header_size, 40u);
    EXPECT_EQ(sink.info.width, 160);
    EXPECT_EQ(sink.info.height, 96); // positive: rows run bottom-up
    EXPECT_EQ(sink.info.planes, 1);
    EXPECT_EQ(sink.info.bit_count, 24);
    EXPECT_EQ(sink.info.compression, 0u);
}

TEST(EmuScreen, WithoutAPictureNothingIsDrawnOrShown) {
    RecordingSink sink;
    // Zero width, negative height and a side above kMaxScreenSide all make Create fail. After that
    // Pixels is null, drawing and Show do nothing, and the sink is never called.
    for (auto [w, h] : {std::pair{0, 96}, {160, -1}, {kMaxScreenSide + 1, 96}}) {
        EmuScreen s;
        EXPECT_FALSE(s.Create(w, h));
        s.set_sink(sink.sink());
        EXPECT_EQ(s.Pixels(), nullptr);
        g_screen = &s;
        s.PutInk(0, 0);
        scr_fill_box(0, 0, 158, 95);
        scr_text(0, 0, "A");
        EXPECT_FALSE(scr_test(0, 0));
        s.Show(0, 0);
        g_screen = nullptr;
    }
    EXPECT_EQ(sink.calls, 0);
    scr_point(0, 0, 1); // no screen at all
    EXPECT_FALSE(scr_test(0, 0));
}
