/*
 * Exercises the binary file layer and the byte-order helpers: whole-file reads and writes, a
 * ByteFile opened for update or for reading, and the 16- and 32-bit packers in both orders. Each
 * test builds its files in a TempDir, so nothing outlives it. The read limit and the ReadError
 * codes are checked case by case against a plain file, a FIFO, a directory and a missing path.
 */
#include "platform/byte_file.h"
#include "platform/byte_order.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(ByteFile, WritesSeeksAndReadsBackUntranslatedBytes) {
    TempDir dir;
    const std::string path = dir.file("data.bin");
    // Any text-mode translation would alter the carriage return, zero and 0xFF bytes or drop them,
    // so getting them back unchanged shows the file is handled as raw bytes.
    const uint8_t bytes[] = {'a', '\r', '\n', 0, 0xFF, '\n'};
    ASSERT_TRUE(write_whole_file(path, bytes, sizeof bytes));

    ByteFile file;
    ASSERT_TRUE(file.open_update(path));
    EXPECT_EQ(file.size(), 6);
    // Seeking to offset 4 and writing two bytes overwrites the last two of the six in place, so
    // the length stays 6.
    ASSERT_TRUE(file.seek(4));
    ASSERT_TRUE(file.write("\x01\x02", 2));
    ASSERT_TRUE(file.close());

    std::vector<uint8_t> back;
    ASSERT_TRUE(read_whole_file(path, back));
    EXPECT_EQ(back, (std::vector<uint8_t>{'a', '\r', '\n', 0, 1, 2}));
}

TEST(ByteFile, MissingFilesAndShortReadsFail) {
    TempDir dir;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(read_whole_file(dir.file("absent"), bytes));
    EXPECT_FALSE(write_whole_file(dir.file("no/such/dir"), "x", 1));

    ASSERT_TRUE(write_whole_file(dir.file("two"), "ab", 2));
    ByteFile file;
    ASSERT_TRUE(file.open_read(dir.file("two")));
    char three[3];
    // Only two bytes exist, so asking for three must fail rather than return a partial read.
    EXPECT_FALSE(file.read(three, 3));
}

// Only plain files are read, and none above the reader's limit; a FIFO without
// a writer is refused at once rather than waited on.
TEST(ByteFile, ReadsOnlyPlainFilesWithinTheLimit) {
    TempDir dir;
    ASSERT_TRUE(write_whole_file(dir.file("ten"), "0123456789", 10));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        size_t limit;
        ReadError error;
    } cases[] = {
        {dir.file("ten"), 10, ReadError::none},
        {dir.file("ten"), 9, ReadError::too_large},
        {dir.file("fifo"), 10, ReadError::not_plain_file},
        {dir.path(), 10, ReadError::not_plain_file},
        {dir.file("absent"), 10, ReadError::missing},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        // Starts from a code no case expects, so each case shows that read_whole_file set the
        // error itself.
        ReadError error = ReadError::unreadable;
        // The call succeeds only when no error is expected; for the ten-byte file a limit of 10
        // passes and a limit of 9 gives too_large.
        EXPECT_EQ(read_whole_file(c.path, bytes, c.limit, &error), c.error == ReadError::none);
        EXPECT_EQ(error, c.error) << c.path << " " << c.limit;
    }
    ByteFile file;
    EXPECT_FALSE(file.open_read(dir.file("fifo")));
    // open_read keeps the reason for its refusal, and read_error returns it.
    EXPECT_EQ(file.read_error(), ReadError::not_plain_file);
}

TEST(ByteOrder, BothOrdersRoundTrip) {
    uint8_t b[4];
    put_le32(b, 0x11223344);
    EXPECT_EQ(b[0], 0x44);
    EXPECT_EQ(get_le32(b), 0x11223344u);
    put_be32(b, 0x11223344);
    EXPECT_EQ(b[0], 0x11);
    EXPECT_EQ(get_be32(b), 0x11223344u);
    put_le16(b, 0xA1B2);
    EXPECT_EQ(get_le16(b), 0xA1B2);
    // Reading the little-endian 0xA1B2 as big-endian swaps its two bytes, giving 0xB2A1.
    EXPECT_EQ(get_be16(b), 0xB2A1);
    put_be16(b, 0xA1B2);
    EXPECT_EQ(get_be16(b), 0xA1B2);
}
