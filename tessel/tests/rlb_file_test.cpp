/*
 * Pins the library file layout that write_library produces and the checks read_library makes. From
 * the assertions: a little-endian 32-bit count N, then N 32-bit block offsets, then N 32-byte
 * records (a name field, tile height at byte 24, tile width at byte 28), then blocks that each
 * hold a 32-bit length followed by that many bytes. Reading follows the offsets wherever they
 * point and empties its output when it refuses a file. A failed write leaves the old file and no
 * stray file behind.
 */
#include "tessel/rlb_file.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/byte_order.h"
#include "platform/testing/temp_dir.h"

namespace {
// Builds an entry; the tile size defaults to 0 x 0.
PictureEntry entry(const std::string& name, std::vector<uint8_t> data, int tile_height = 0,
                   int tile_width = 0) {
    PictureEntry made;
    made.name = name;
    made.data = std::move(data);
    made.tile_height = tile_height;
    made.tile_width = tile_width;
    return made;
}

// Records a test failure if the file cannot be read, and returns what it got.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(read_whole_file(path, bytes));
    return bytes;
}

// Counts directory entries, used to spot temporary files left behind.
size_t files_in(const std::string& directory) {
    return size_t(std::distance(std::filesystem::directory_iterator(directory),
                                std::filesystem::directory_iterator()));
}
} // namespace

TEST(RlbFile, WritesTheLayoutAndReadsItBackToTheSameBytes) {
    TempDir dir;
    std::vector<PictureEntry> entries = {entry("moon.bmp", {'B', 'M', 1, 2, 3}, 16, 8),
                                         entry("\xD4\xC2.bmp", {}), // 月.bmp
                                         entry("x", {9})};
    ASSERT_TRUE(write_library(dir.file("a.rlb"), entries));
    std::vector<uint8_t> bytes = file_bytes(dir.file("a.rlb"));
    // 112 bytes of directory, then three blocks of 4 + 5, 4 + 0 and 4 + 1 bytes, so 130 in all.
    ASSERT_EQ(bytes.size(), 112u + 4 + 5 + 4 + 0 + 4 + 1);
    EXPECT_EQ(get_le32(&bytes[0]), 3u);
    EXPECT_EQ(get_le32(&bytes[4]), 112u); // 4 + 36 * 3
    // Each offset is the previous one plus 4 and that block's length.
    EXPECT_EQ(get_le32(&bytes[8]), 112u + 4 + 5);
    EXPECT_EQ(get_le32(&bytes[12]), 112u + 4 + 5 + 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[16])), "moon.bmp");
    EXPECT_EQ(get_le32(&bytes[16 + 24]), 16u); // tile height before tile width
    EXPECT_EQ(get_le32(&bytes[16 + 28]), 8u);
    // The first block starts with its length, 5.
    EXPECT_EQ(get_le32(&bytes[112]), 5u);

    std::vector<PictureEntry> read;
    std::string reason;
    // The reason string is printed only if the read fails.
    ASSERT_EQ(read_library(dir.file("a.rlb"), read, reason), RlbReader::Status::ok) << reason;
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].name, "moon.bmp");
    EXPECT_EQ(read[0].tile_height, 16);
    EXPECT_EQ(read[0].tile_width, 8);
    EXPECT_EQ(read[0].data, entries[0].data);
    EXPECT_EQ(read[1].name, entries[1].name);
    EXPECT_TRUE(read[1].data.empty());
    ASSERT_TRUE(write_library(dir.file("b.rlb"), read));
    // Reading and writing again gives the identical bytes, so the round trip loses nothing.
    EXPECT_EQ(file_bytes(dir.file("b.rlb")), bytes);
    EXPECT_EQ(files_in(dir.path()), 2u); // no temporary file left behind

    ASSERT_TRUE(write_library(dir.file("empty.rlb"), {}));
    // An empty library is only the count 0 in four bytes.
    EXPECT_EQ(file_bytes(dir.file("empty.rlb")), std::vector<uint8_t>(4, 0));
}

TEST(RlbFile, ReadsBlocksWhereverTheTableSays) {
    TempDir dir;
    // Two pictures, blocks in reverse order with a gap between them.
    std::vector<uint8_t> bytes(4 + 72, 0);
    put_le32(&bytes[0], 2);
    // The first entry's block lies at 90 and the second's at 80, reversed, with bytes 86 to 89
    // unused.
    put_le32(&bytes[4], 90);
    put_le32(&bytes[8], 80);
    std::memcpy(&bytes[12], "first", 5);
    std::memcpy(&bytes[44], "second", 6);
    // The gap and any block byte not set below keep the filler 0xEE.
    bytes.resize(100, 0xEE);
    put_le32(&bytes[80], 2); // second: 2 bytes
    bytes[84] = 'S';
    bytes[85] = '2';
    put_le32(&bytes[90], 3); // first: 3 bytes
    bytes[94] = 'F';
    ASSERT_TRUE(write_whole_file(dir.file("a.rlb"), bytes.data(), bytes.size()));
    std::vector<PictureEntry> read;
    std::string reason;
    ASSERT_EQ(read_library(dir.file("a.rlb"), read, reason), RlbReader::Status::ok) << reason;
    // The first block is 3 bytes long, but only 'F' is written, so the filler shows up in its
    // data.
    EXPECT_EQ(read[0].data, (std::vector<uint8_t>{'F', 0xEE, 0xEE}));
    EXPECT_EQ(read[1].data, (std::vector<uint8_t>{'S', '2'}));
}

TEST(RlbFile, StoredNamesKeepAtMost23BytesAndWholeCharacters) {
    EXPECT_EQ(stored_name("moon.bmp"), "moon.bmp");
    EXPECT_EQ(stored_name(std::string(23, 'a')), std::string(23, 'a'));
    // Longer names are cut to 23 bytes.
    EXPECT_EQ(stored_name(std::string(30, 'a')), std::string(23, 'a'));
    // 22 ASCII bytes and a two-byte character: the character does not fit whole.
    EXPECT_EQ(stored_name(std::string(22, 'a') + "\xD4\xC2"), std::string(22, 'a'));
    // 21 + 2 = 23 bytes fits, so the character stays.
    EXPECT_EQ(stored_name(std::string(21, 'a') + "\xD4\xC2"), std::string(21, 'a') + "\xD4\xC2");
}

TEST(RlbFile, MalformedLibrariesAreRefusedWhole) {
    TempDir dir;
    std::vector<uint8_t> good;
    // Two entries: the directory is 76 bytes, the first block's length sits at byte 76 and the
    // second entry's offset at byte 8.
    ASSERT_TRUE(write_library(dir.file("good.rlb"), {entry("a", {1, 2, 3}), entry("b", {4})}));
    good = file_bytes(dir.file("good.rlb"));

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // The cases change single fields: the count, the second entry's offset (past the end, two
    // bytes before the end so its length word cannot fit, or equal to the first block's), the
    // first block's length, or the file's length.
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"cut inside N", [](auto& b) { b.resize(2); }},
        {"N of 2^32 - 1", [](auto& b) { put_le32(&b[0], 0xFFFFFFFF); }},
        {"N past the directory", [](auto& b) { put_le32(&b[0], 3); }},
        {"offset past the end", [](auto& b) { put_le32(&b[8], 0x7FFFFFF0); }},
        {"offset of the last word", [](auto& b) { put_le32(&b[8], uint32_t(b.size() - 2)); }},
        {"size larger than the file", [](auto& b) { put_le32(&b[76], 0xFFFFFFFF); }},
        {"cut inside the last block", [](auto& b) { b.pop_back(); }},
        {"blocks that overlap", [](auto& b) { put_le32(&b[8], get_le32(&b[4])); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        ASSERT_TRUE(write_whole_file(dir.file("bad.rlb"), bytes.data(), bytes.size()));
        // Starts with an entry in place, so the test sees that a refusal empties the output.
        std::vector<PictureEntry> read = {entry("old", {})};
        std::string reason;
        EXPECT_NE(read_library(dir.file("bad.rlb"), read, reason), RlbReader::Status::ok) << c.name;
        EXPECT_TRUE(read.empty()) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
    }
    // Every cut of a good library is refused, as the last block never fits.
    for (size_t length = 0; length < good.size(); ++length) {
        // Each length from 0 up to one byte short of the whole file.
        ASSERT_TRUE(write_whole_file(dir.file("cut.rlb"), good.data(), length));
        std::vector<PictureEntry> read;
        std::string reason;
        EXPECT_EQ(read_library(dir.file("cut.rlb"), read, reason), RlbReader::Status::malformed)
            << length;
    }
    std::vector<PictureEntry> read;
    std::string reason;
    // A missing file gives cannot_open, a status apart from malformed.
    EXPECT_EQ(read_library(dir.file("missing.rlb"), read, reason), RlbReader::Status::cannot_open);
}

TEST(RlbFile, AFailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("a.rlb");
    ASSERT_TRUE(write_library(path, {entry("a", {1})}));
    const std::vector<uint8_t> old = file_bytes(path);

    // Writes past 4 KiB fail (as on a full disk); the signal would end the test.
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    // The soft file-size limit drops to 4096 bytes; with SIGXFSZ ignored, a larger write fails
    // with an error instead of ending the process.
    rlimit previous_limit;
    getrlimit(RLIMIT_FSIZE, &previous_limit);
    rlimit limit = previous_limit;
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    // The 100000-byte block cannot fit under the limit.
    bool saved = write_library(path, {entry("big", std::vector<uint8_t>(100000, 7))});
    // The limit and the handler are put back before any check, so a failing check cannot leave
    // them in force.
    setrlimit(RLIMIT_FSIZE, &previous_limit);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_FALSE(saved);
    // The old bytes survive, and no temporary file is left in the directory.
    EXPECT_EQ(file_bytes(path), old);
    EXPECT_EQ(files_in(dir.path()), 1u);
    // Writing into a folder that does not exist fails.
    EXPECT_FALSE(write_library(dir.file("no/such/dir.rlb"), {}));
}
