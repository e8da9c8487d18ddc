// The block words of a program that belong together: IF with its ELSE IF,
// ELSE and END IF; FOR and NEXT; DO and LOOP; WHILE and WEND; SELECT CASE with
// its CASEs and END SELECT; SUB and END SUB; FUNCTION and END FUNCTION. The
// editor shows a group when the cursor stands on one of its words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class BlockKind {
    if_block,
    for_block,
    do_block,
    while_block,
    select_block,
    sub_block,
    function_block
};

// A block word ("END IF" is one) in a line; columns are byte offsets.
struct BlockWord {
    int line; // from 0
    size_t start;
    size_t length;
};

struct BlockGroup {
    BlockKind kind;
    std::vector<BlockWord> words; // in source order
    bool closed = false;          // its closing word was found
};

// Every group of the text, lines given one by one.
std::vector<BlockGroup> find_block_groups(const std::vector<std::string_view>& lines);

// The group one of whose words holds the column of the line (or ends at it),
// or -1.
int group_at(const std::vector<BlockGroup>& groups, int line, size_t column);

// What a statement does to the blocks, by its head words: for auto-indent and
// the matcher. A middle word (ELSE, CASE) closes and opens at once.
enum class BlockRole { none, opens, middle, closes };
// The role of the line's last statement that has one, with none for a line
// without block words.
BlockRole line_block_role(std::string_view line);
