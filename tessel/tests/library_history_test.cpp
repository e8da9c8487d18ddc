/*
 * Checks that steps recorded by LibraryHistory begin/end pairs around PictureLibrary edits undo
 * and redo back to the exact entries, and how the saved mark decides modified(). Each begin gets
 * the library and the positions the coming edit touches.
 */
#include "tessel/library_history.h"

#include <gtest/gtest.h>

namespace {
// Each entry as its list line plus ':' and its tile width, so a tile-size edit shows up, as in
// "0001 1.bmp:16".
std::vector<std::string> lines(const PictureLibrary& library) {
    std::vector<std::string> got;
    for (size_t i = 0; i < library.count(); ++i)
        got.push_back(library.list_line(i) + ":" + std::to_string(library.entries()[i].tile_width));
    return got;
}
} // namespace

TEST(LibraryHistory, UndoAndRedoPutEveryEditBackExactly) {
    PictureLibrary library;
    LibraryHistory history;
    history.begin(library, {});
    for (int i = 1; i <= 4; ++i)
        library.add_picture(std::to_string(i) + ".bmp", {uint8_t(i)});
    history.end(library);
    const std::vector<std::string> added = lines(library);

    // Deleting picture 2 moves the last one into its place; undo moves it back.
    history.begin(library, {1, library.count() - 1});
    library.delete_picture(1);
    history.end(library);
    history.begin(library, {0});
    library.set_tile_size(0, 8, 16);
    history.end(library);
    const std::vector<std::string> edited = lines(library);
    // set_tile_size(0, 8, 16) takes height then width, so entry 0 shows width 16.
    EXPECT_EQ(edited, (std::vector<std::string>{"0001 1.bmp:16", "0002 4.bmp:0", "0003 3.bmp:0"}));
    // An edit that changes nothing is not one.
    history.begin(library, {0});
    library.set_tile_size(0, 8, 16);
    history.end(library);

    // Three steps lie before the mark: two undos reach the added state, a third the empty library,
    // and a fourth finds nothing.
    history.mark_saved();
    ASSERT_NE(history.undo(library), nullptr);
    ASSERT_NE(history.undo(library), nullptr);
    EXPECT_EQ(lines(library), added);
    EXPECT_EQ(library.entries()[1].data, std::vector<uint8_t>{2});
    EXPECT_TRUE(history.modified());
    ASSERT_NE(history.undo(library), nullptr);
    EXPECT_EQ(library.count(), 0u);
    EXPECT_EQ(history.undo(library), nullptr);

    while (history.redo(library)) {
    }
    EXPECT_EQ(lines(library), edited);
    EXPECT_FALSE(history.modified());

    // A new edit after undoing past the save: the saved state is out of reach.
    history.undo(library);
    history.begin(library, {0});
    library.set_tile_size(0, 1, 1);
    history.end(library);
    EXPECT_FALSE(history.can_redo());
    EXPECT_TRUE(history.modified());
    history.undo(library);
    EXPECT_TRUE(history.modified());
}
