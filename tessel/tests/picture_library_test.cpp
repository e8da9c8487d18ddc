/*
 * Exercises PictureLibrary: deletion that fills the gap with the last entry, names kept in GB2312,
 * the entry limit, saving and reopening a library file, exporting a picture, and refusing a
 * malformed file. A MessageLog in each test captures the message boxes the library shows, so the
 * exact texts can be compared. Files go to a temporary directory that each test creates.
 */
#include "tessel/picture_library.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "tessel/tests/message_log.h"
#include "platform/byte_file.h"
#include "platform/testing/temp_dir.h"
#include "tessel/rlb_file.h"

namespace {
// List lines alone; each starts with the entry's 1-based position in four digits.
std::vector<std::string> names(const PictureLibrary& library) {
    std::vector<std::string> got;
    for (size_t i = 0; i < library.count(); ++i)
        got.push_back(library.list_line(i));
    return got;
}
} // namespace

TEST(PictureLibrary, DeleteMovesTheLastPictureIntoTheGap) {
    PictureLibrary library;
    for (int i = 1; i <= 5; ++i)
        library.add_picture(std::to_string(i) + ".bmp", {uint8_t(i)});
    // Removing position 1 of five moves 5.bmp into that slot and leaves the others in place.
    library.delete_picture(1);
    EXPECT_EQ(names(library),
              (std::vector<std::string>{"0001 1.bmp", "0002 5.bmp", "0003 3.bmp", "0004 4.bmp"}));
    EXPECT_EQ(library.entries()[1].data, std::vector<uint8_t>{5});
    // Deleting the last position only shrinks the list, and the out-of-range 7 changes nothing, so
    // 4 entries become 3.
    library.delete_picture(3); // the last one
    library.delete_picture(7); // none
    EXPECT_EQ(library.count(), 3u);
}

TEST(PictureLibrary, AddReplaceAndNamesInGb2312) {
    MessageLog log;
    PictureLibrary library;
    // The UTF-8 name is stored in GB2312 bytes, while list_line gives it back as UTF-8.
    ASSERT_EQ(library.add_picture("月亮.bmp", {'B', 'M'}), PictureLibrary::AddResult::added);
    EXPECT_EQ(library.entries()[0].name, "\xD4\xC2\xC1\xC1.bmp");
    EXPECT_EQ(library.list_line(0), "0001 月亮.bmp");
    library.set_tile_size(0, 16, 8);
    // Replacing an entry resets the 16 x 8 tile size set just before to 0 x 0.
    ASSERT_EQ(library.replace_picture(0, "b.bmp", {1}), PictureLibrary::AddResult::added);
    EXPECT_EQ(library.entries()[0].name, "b.bmp");
    EXPECT_EQ(library.entries()[0].tile_height, 0);
    EXPECT_EQ(library.entries()[0].tile_width, 0);
    EXPECT_TRUE(log.texts.empty());

    // A name that GB2312 has no form for is refused with a message.
    EXPECT_EQ(library.add_picture("smile😀.bmp", {}), PictureLibrary::AddResult::bad_name);
    EXPECT_EQ(library.count(), 1u);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_NE(log.texts[0].find("smile😀.bmp"), std::string::npos);
}

TEST(PictureLibrary, The10001stPictureIsRefused) {
    MessageLog log;
    PictureLibrary library;
    // Every add up to kMaxPictures succeeds; the next is refused as full with one message, and the
    // count stays put.
    for (size_t i = 0; i < kMaxPictures; ++i)
        ASSERT_EQ(library.add_picture("p.bmp", {}), PictureLibrary::AddResult::added);
    EXPECT_EQ(library.add_picture("q.bmp", {}), PictureLibrary::AddResult::full);
    EXPECT_EQ(library.count(), kMaxPictures);
    EXPECT_EQ(log.texts, std::vector<std::string>{"空间不足!"});
}

TEST(PictureLibrary, SaveOpenAndExport) {
    TempDir dir;
    MessageLog log;
    PictureLibrary library;
    library.add_picture("a.bmp", {'B', 'M', 7, 8});
    library.add_picture("name-longer-than-twenty-three.bmp", {1});
    library.set_path(dir.file("lib.rlb"));
    // save writes to the path given by set_path.
    ASSERT_TRUE(library.save());

    PictureLibrary reopened;
    ASSERT_EQ(reopened.open(dir.file("lib.rlb")), PictureLibrary::OpenResult::opened);
    // The saved name keeps only its first 23 bytes, "name-longer-than-twenty".
    EXPECT_EQ(names(reopened),
              (std::vector<std::string>{"0001 a.bmp", "0002 name-longer-than-twenty"}));
    EXPECT_EQ(reopened.path(), dir.file("lib.rlb"));

    // The export path is the library's directory joined with the picture's name.
    EXPECT_EQ(reopened.export_path(0), dir.file("a.bmp"));
    ASSERT_TRUE(reopened.export_picture(0, reopened.export_path(0)));
    std::vector<uint8_t> exported;
    ASSERT_TRUE(read_whole_file(dir.file("a.bmp"), exported));
    EXPECT_EQ(exported, (std::vector<uint8_t>{'B', 'M', 7, 8}));
    // A folder that does not exist makes export fail; each export, good or bad, leaves one
    // message, in order.
    EXPECT_FALSE(reopened.export_picture(0, dir.file("missing/a.bmp")));
    EXPECT_EQ(log.texts,
              (std::vector<std::string>{"文件 " + dir.file("a.bmp") + "\n导出成功!",
                                        "文件 " + dir.file("missing/a.bmp") + "\n创建失败!"}));

    // Without a library path the picture goes to the current directory.
    PictureLibrary unnamed;
    unnamed.add_picture("a.bmp", {});
    // With no library path the bare name is returned.
    EXPECT_EQ(unnamed.export_path(0), "a.bmp");
}

TEST(PictureLibrary, ExportNeverWritesOverTheLibrary) {
    TempDir dir;
    MessageLog log;
    PictureLibrary library;
    library.add_picture("a.bmp", {'B', 'M', 1});
    library.set_path(dir.file("lib.rlb"));
    ASSERT_TRUE(library.save());
    std::vector<uint8_t> saved;
    ASSERT_TRUE(read_whole_file(dir.file("lib.rlb"), saved));
    // A hard link and a symbolic link give two more names for the library file.
    std::filesystem::create_hard_link(dir.file("lib.rlb"), dir.file("linked.rlb"));
    std::filesystem::create_symlink("lib.rlb", dir.file("pointer.rlb"));

    // Four spellings of one file: the path itself, one with "./", the hard link and the symbolic
    // link. Each must be refused with a message, and the saved bytes must stay as they were.
    const std::string same[] = {dir.file("lib.rlb"), dir.path() + "/./lib.rlb",
                                dir.file("linked.rlb"), dir.file("pointer.rlb")};
    for (const std::string& target : same) {
        EXPECT_FALSE(library.export_picture(0, target)) << target;
        ASSERT_FALSE(log.texts.empty());
        EXPECT_EQ(log.texts.back(), "文件 " + target + "\n是正在编辑的资源库，不能被覆盖!");
    }
    std::vector<uint8_t> after;
    ASSERT_TRUE(read_whole_file(dir.file("lib.rlb"), after));
    EXPECT_EQ(after, saved);

    // Relative to the current directory, and a library not written yet.
    ScopedChdir inside(dir.path());
    EXPECT_FALSE(library.export_picture(0, "lib.rlb"));
    // The new path names no file yet; exporting onto it is refused all the same and must not
    // create it. That makes two more messages, six in all.
    library.set_path(dir.file("new.rlb"));
    EXPECT_FALSE(library.export_picture(0, "new.rlb"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.rlb")));
    EXPECT_EQ(log.texts.size(), 6u);
    // lib.rlb is no longer the library's path, so exporting onto it now succeeds.
    EXPECT_TRUE(library.export_picture(0, "lib.rlb"));
}

TEST(PictureLibrary, ExportNamesStayInsideTheLibrarysDirectory) {
    TempDir dir;
    // Written with write_library directly, so the names never pass through add_picture.
    std::vector<PictureEntry> entries(4);
    entries[0].name = "../../escape.bmp";
    entries[1].name = "C:\\pics\\win.bmp";
    entries[2].name = "..";
    entries[3].name = "";
    ASSERT_TRUE(write_library(dir.file("lib.rlb"), entries));
    PictureLibrary library;
    ASSERT_EQ(library.open(dir.file("lib.rlb")), PictureLibrary::OpenResult::opened);
    // Directory parts are dropped whether written with '/' or '\'; a name of ".." or an empty name
    // gives no path at all.
    EXPECT_EQ(library.export_path(0), dir.file("escape.bmp"));
    EXPECT_EQ(library.export_path(1), dir.file("win.bmp"));
    EXPECT_EQ(library.export_path(2), "");
    EXPECT_EQ(library.export_path(3), "");
}

TEST(PictureLibrary, OpenReportsAMalformedLibraryAndTakesNothing) {
    TempDir dir;
    MessageLog log;
    // A count of 0xFFFFFFFF entries in an 8-byte file.
    const uint8_t bad[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    ASSERT_TRUE(write_whole_file(dir.file("bad.rlb"), bad, sizeof bad));
    PictureLibrary library;
    library.add_picture("old.bmp", {});
    // A failed open still empties the library, and its one message starts with the damage text.
    EXPECT_EQ(library.open(dir.file("bad.rlb")), PictureLibrary::OpenResult::malformed);
    EXPECT_EQ(library.count(), 0u);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0].rfind("资源库文件已损坏", 0), 0u);

    // A missing file: nothing to say.
    EXPECT_EQ(library.open(dir.file("none.rlb")), PictureLibrary::OpenResult::cannot_open);
    EXPECT_EQ(log.texts.size(), 1u);
}
