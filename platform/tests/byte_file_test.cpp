#include "platform/byte_file.h"
#include "platform/byte_order.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

TEST(ByteFile, WritesSeeksAndReadsBackUntranslatedBytes) {
    TempDir dir;
    const std::string path = dir.file("data.bin");
    const uint8_t bytes[] = {'a', '\r', '\n', 0, 0xFF, '\n'};
    ASSERT_TRUE(write_whole_file(path, bytes, sizeof bytes));

    ByteFile file;
    ASSERT_TRUE(file.open_update(path));
    EXPECT_EQ(file.size(), 6);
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
    EXPECT_FALSE(file.read(three, 3));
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
    EXPECT_EQ(get_be16(b), 0xB2A1);
    put_be16(b, 0xA1B2);
    EXPECT_EQ(get_be16(b), 0xA1B2);
}
