/*
 * Tests the conversion of a picture library (.rlb) into a device library for each device model.
 * Each case writes a library with write_library, runs convert_for_model through the model lookup,
 * and reads the target back to check its byte layout. The target starts with a picture count and
 * one 32-bit offset per picture, where 0 means no block. Each block is a 32-bit size and then that
 * many bytes: a 12-byte header followed by pixel data. Messages shown during a conversion are
 * collected by a MessageLog, so each case checks them as a list.
 */
#include "tessel/library_convert.h"

#include <gtest/gtest.h>

#include "tessel/tests/message_log.h"
#include "platform/byte_file.h"
#include "platform/byte_order.h"
#include "platform/testing/temp_dir.h"
#include "tessel/bmp_writer.h"
#include "tessel/picture_convert.h"
#include "tessel/rlb_file.h"

namespace {
constexpr uint32_t WHITE = 0xFFFFFF, BLACK = 0x000000;

// Pixels not given are filled with white up to width * height, so bmp(8, 4, {}) is an all-white 8
// x 4 bitmap.
std::vector<uint8_t> bmp(int width, int height, std::vector<uint32_t> pixels) {
    pixels.resize(size_t(width) * size_t(height), WHITE);
    return encode_bmp24(width, height, pixels.data());
}

// Every entry has the same name, and a tile size of 0 leaves the picture unsplit.
PictureEntry entry(std::vector<uint8_t> data, int tile_height = 0, int tile_width = 0) {
    PictureEntry made;
    made.name = "p.bmp";
    made.data = std::move(data);
    made.tile_height = tile_height;
    made.tile_width = tile_width;
    return made;
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    // EXPECT rather than ASSERT, so a missing file gives an empty vector and the caller's size
    // checks report the failure.
    EXPECT_TRUE(read_whole_file(path, bytes)) << path;
    return bytes;
}

// Converts through the menu's path for a model; the messages shown come back.
std::vector<std::string> convert(const char* model, const std::string& target,
                                 const std::string& library) {
    // The log has to exist before the conversion runs so that it catches the messages the
    // conversion shows.
    MessageLog log;
    const DeviceModel* found = find_device_model(model);
    EXPECT_NE(found, nullptr) << model;
    // An unknown model converts nothing and returns an empty list, alongside the failed EXPECT_NE.
    if (found) convert_for_model(*found, target, library);
    return log.texts;
}

const std::vector<std::string> CONVERTED = {"转换成功！"};
} // namespace

// Three entries: a 2 x 1 bitmap, three bytes that are no bitmap, and an 8 x 4 bitmap split into 4
// x 4 tiles.
TEST(ConvertLibrary, BlocksFollowThePicturesAndSkipNonBitmaps) {
    TempDir dir;
    const std::string library = dir.file("lib.rlb");
    ASSERT_TRUE(write_library(
        library, {entry(bmp(2, 1, {BLACK, WHITE})), entry({1, 2, 3}), entry(bmp(8, 4, {}), 4, 4)}));
    EXPECT_EQ(convert("T520", dir.file("t520.lib"), library), CONVERTED);
    std::vector<uint8_t> out = file_bytes(dir.file("t520.lib"));
    // 16 bytes for the count and three offsets; 4 + 14 for the 2 x 1 picture (12-byte header, 2
    // data bytes); 4 + 12 + 8 for the 8 x 4 picture at 2 bits a pixel.
    ASSERT_EQ(out.size(), 16u + (4 + 14) + (4 + 12 + 2 * 4));
    EXPECT_EQ(get_le32(&out[0]), 3u);
    EXPECT_EQ(get_le32(&out[4]), 16u);
    EXPECT_EQ(get_le32(&out[8]), 0u); // not a bitmap: no block
    // The third block follows the first: 16 + (4 + 14) = 34.
    EXPECT_EQ(get_le32(&out[12]), 16u + 18);
    EXPECT_EQ(get_le32(&out[16]), 14u);
    // Header field 0 of the first block, which starts at 16 + 4 = 20.
    EXPECT_EQ(get_le16(&out[20]), 2);         // width
    // Data starts 12 bytes into the block, with the first pixel in the top two bits: black 00 and
    // white 11 give 0011 0000.
    EXPECT_EQ(out[20 + 12], 0x30);            // black 0, white 3
    // Field 6 of the third block's header: the 8-pixel width cut into 4-pixel tiles gives two
    // frames.
    EXPECT_EQ(get_le16(&out[34 + 4 + 6]), 2); // two 4 x 4 frames

    // Colour: 2 bytes a pixel.
    EXPECT_EQ(convert("T530", dir.file("t530.lib"), library), CONVERTED);
    std::vector<uint8_t> colour = file_bytes(dir.file("t530.lib"));
    // At 2 bytes a pixel the 2 x 1 picture needs 4 data bytes after the 12-byte header.
    ASSERT_EQ(get_le32(&colour[16]), 12u + 4);
    // In 16-bit colour, black is all zero bits and white is all one bits.
    EXPECT_EQ(get_le16(&colour[20 + 12]), 0x0000);
    EXPECT_EQ(get_le16(&colour[20 + 14]), 0xFFFF);
}

// The T510 output must match the T520T output, except that every multi-byte header field is stored
// big-endian and every data byte is inverted.
TEST(ConvertLibrary, T510IsTheGreyLibraryBigEndianAndInverted) {
    TempDir dir;
    const std::string library = dir.file("lib.rlb");
    // A 20 x 3 sprite split into 3-high, 10-wide tiles: its first pixel is kMagenta and its second
    // is black.
    std::vector<uint32_t> sprite(20 * 3, WHITE);
    sprite[0] = kMagenta;
    sprite[1] = BLACK;
    ASSERT_TRUE(write_library(
        library, {entry(bmp(20, 3, sprite), 3, 10), entry({'x'}), entry(bmp(1, 1, {BLACK}))}));
    ASSERT_EQ(convert("T520T", dir.file("le.lib"), library), CONVERTED);
    ASSERT_EQ(convert("T510", dir.file("be.lib"), library), CONVERTED);
    const std::vector<uint8_t> le = file_bytes(dir.file("le.lib"));
    const std::vector<uint8_t> be = file_bytes(dir.file("be.lib"));
    // Same layout on both models, so the offsets and block sizes can be compared one to one.
    ASSERT_EQ(be.size(), le.size());
    EXPECT_EQ(get_be32(&be[0]), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(get_be32(&be[4 + 4 * i]), get_le32(&le[4 + 4 * i]));
    // The 'x' entry is no bitmap, so it gets no block on the T510 either.
    EXPECT_EQ(get_be32(&be[8]), 0u);
    for (size_t i : {0, 2}) {
        // Only pictures 0 and 2 have blocks; each block is found through the little-endian offset
        // table.
        const uint32_t offset = get_le32(&le[4 + 4 * i]);
        const uint32_t size = get_le32(&le[offset]);
        EXPECT_EQ(get_be32(&be[offset]), size);
        const uint8_t* l = &le[offset + 4];
        const uint8_t* b = &be[offset + 4];
        // The 16-bit header fields at 0, 2 and 6 are byte-swapped.
        for (int field : {0, 2, 6})
            EXPECT_EQ(get_be16(b + field), get_le16(l + field));
        // The single bytes and bytes 8 to 11 are the same on both models.
        for (int k : {4, 5, 8, 9, 10, 11})
            EXPECT_EQ(b[k], l[k]);
        // k runs over the data only, from the end of the 12-byte header up to the block size.
        for (uint32_t k = 12; k < size; ++k)
            ASSERT_EQ(b[k], uint8_t(~l[k])) << "picture " << i << " byte " << k;
    }
    // The 1 x 1 black picture: level 3 on the T510, its filler byte inverted too.
    const uint32_t last = get_be32(&be[12]);
    // Black is level 0 on the T520T; inverted it becomes 3 in the top bits, and the padding bits
    // turn to ones as well, so both data bytes are 0xFF.
    EXPECT_EQ(be[last + 4 + 12], 0xFF);
    EXPECT_EQ(be[last + 4 + 13], 0xFF);
    // The sprite's mask plane: 0 marks the transparent pixel on the T510.
    const uint32_t first = get_be32(&be[4]);
    // Header byte 5 is 1 for the sprite, whose first pixel is kMagenta.
    EXPECT_EQ(be[first + 4 + 5], 1);
    // The top two bits of the first data byte belong to that kMagenta pixel.
    EXPECT_EQ(be[first + 4 + 12] >> 6, 0);
}

// An empty library converts to a single zero count; a source that cannot be read, a target that
// cannot be created, and a damaged count each produce one message instead.
TEST(ConvertLibrary, EmptyLibraryAndFailures) {
    TempDir dir;
    const std::string library = dir.file("lib.rlb");
    ASSERT_TRUE(write_library(library, {}));
    for (const char* model : {"T510", "T520", "T530"}) {
        EXPECT_EQ(convert(model, dir.file("empty.lib"), library), CONVERTED) << model;
        // No pictures: only the 4-byte count of 0, with no offsets and no blocks.
        EXPECT_EQ(file_bytes(dir.file("empty.lib")), std::vector<uint8_t>(4, 0)) << model;
    }

    // A missing file and an empty path give the same message.
    EXPECT_EQ(convert("T520", dir.file("x.lib"), dir.file("missing.rlb")),
              std::vector<std::string>{"打开PC资源库文件失败！"});
    EXPECT_EQ(convert("T510", dir.file("x.lib"), ""),
              std::vector<std::string>{"打开PC资源库文件失败！"});
    // The target's folder does not exist, so the target file cannot be created.
    EXPECT_EQ(convert("T530", dir.file("no/dir/x.lib"), library),
              std::vector<std::string>{"打开目标机型库文件失败！"});
    // A failed conversion leaves no target behind.
    std::vector<uint8_t> ignored;
    EXPECT_FALSE(read_whole_file(dir.file("x.lib"), ignored));

    // A count of 0xFFFFFFFF, which would need an offset table far larger than the 4-byte file.
    const uint8_t malformed[] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(write_whole_file(dir.file("bad.rlb"), malformed, 4));
    std::vector<std::string> shown = convert("T520", dir.file("x.lib"), dir.file("bad.rlb"));
    ASSERT_EQ(shown.size(), 1u);
    // rfind at position 0 checks that the message starts with this prefix; the rest of the text
    // follows the prefix.
    EXPECT_EQ(shown[0].rfind("资源库文件已损坏", 0), 0u);
}

// The middle entry starts with 'BM' but is cut short; the first picture is still written, and the
// conversion still reports success.
TEST(ConvertLibrary, ABrokenBitmapStopsTheLoopAndTheRestIsStillWritten) {
    TempDir dir;
    const std::string library = dir.file("lib.rlb");
    std::vector<uint8_t> broken = {'B', 'M', 0, 0, 0};
    ASSERT_TRUE(
        write_library(library, {entry(bmp(1, 1, {})), entry(broken), entry(bmp(1, 1, {}))}));
    EXPECT_EQ(convert("T520", dir.file("t.lib"), library),
              (std::vector<std::string>{"创建HBITMAP对象失败!", "转换成功！"}));
    std::vector<uint8_t> out = file_bytes(dir.file("t.lib"));
    // Only the first 1 x 1 picture has a block: 4 + 12 header + 2 data bytes.
    EXPECT_EQ(get_le32(&out[4]), 16u);
    EXPECT_EQ(get_le32(&out[8]), 0u);
    // The third picture is valid, yet its offset is 0 because conversion stopped at the broken
    // one.
    EXPECT_EQ(get_le32(&out[12]), 0u);
    EXPECT_EQ(out.size(), 16u + 4 + 14);
}

TEST(ConvertLibrary, ModelNames) {
    // The model lookup matches the full model names and the combined menu text; T520 and T520T
    // share one menu id.
    EXPECT_EQ(find_device_model("T510")->menu_id, 32777);
    EXPECT_EQ(find_device_model("T520")->menu_id, 32778);
    EXPECT_EQ(find_device_model("T520T")->menu_id, 32778);
    EXPECT_EQ(find_device_model("T520/T520T")->menu_id, 32778);
    EXPECT_EQ(find_device_model("T560")->menu_id, 32784);
    EXPECT_EQ(find_device_model("T530")->format, PIC_RGB565);
    // A shorter prefix of a model name and an empty name both find nothing.
    EXPECT_EQ(find_device_model("T5"), nullptr);
    EXPECT_EQ(find_device_model(""), nullptr);
}
