/*
 * Pairs up the block keywords of a BASIC-style program. line_roles tokenizes one line, splits its
 * tokens by statement and asks statement_role what each statement's leading words do to blocks.
 * find_block_groups then walks all lines with a stack of open groups, attaching middle and closing
 * words to the innermost open group of the same kind. group_at and line_block_role are lookups
 * over those results, for the cursor and for auto-indent.
 */
#include "halden/editing/block_words.h"

#include <map>

#include "halden/editing/quillo_words.h"
#include "halden/editing/source_tokens.h"

namespace {
// The block role of one statement and the byte span of its head words; kind means something only
// when role is not none.
struct Role {
    BlockRole role = BlockRole::none;
    BlockKind kind = BlockKind::if_block;
    size_t start = 0;
    size_t length = 0;
};

// The statement's block role from its words; words holds the statement's
// tokens other than comments.
Role statement_role(std::string_view line, const std::vector<SourceToken>& words) {
    Role role;
    // Only a statement whose first token is a keyword marked head can have a role; anything else
    // returns role none.
    if (words.empty() || words[0].kind != TokenKind::keyword || !words[0].head) return role;
    // Upper-cased text of keyword i, or an empty string when i is past the end or the token is not
    // a keyword, so the comparisons below never match such tokens.
    auto word = [&](size_t i) {
        return i < words.size() && words[i].kind == TokenKind::keyword
                   ? upper_ascii(token_text(line, words[i]))
                   : std::string();
    };
    auto set = [&](BlockRole r, BlockKind k, size_t count) {
        role.role = r;
        role.kind = k;
        role.start = words[0].start;
        // The span runs from the first word to the end of word count, spacing included: "END  IF"
        // at column 0 gives 5 + 2 - 0 = 7. Count 2 is passed only when word 1 matched, so it never
        // exceeds words.size().
        role.length = words[count - 1].start + words[count - 1].length - words[0].start;
    };
    const std::string first = word(0);
    const std::string second = word(1);
    if (first == "IF") {
        // A block IF ends its statement with THEN; with a statement after THEN
        // it is a one-line IF.
        if (word(words.size() - 1) == "THEN") set(BlockRole::opens, BlockKind::if_block, 1);
    } else if (first == "ELSE") {
        set(BlockRole::middle, BlockKind::if_block, second == "IF" ? 2 : 1);
    } else if (first == "END") {
        // Only these four END forms close a block; any other END statement gets no role.
        static const std::map<std::string, BlockKind> ends = {
            {"IF", BlockKind::if_block},
            {"SELECT", BlockKind::select_block},
            {"SUB", BlockKind::sub_block},
            {"FUNCTION", BlockKind::function_block},
        };
        auto found = ends.find(second);
        if (found != ends.end()) set(BlockRole::closes, found->second, 2);
    } else if (first == "FOR") {
        set(BlockRole::opens, BlockKind::for_block, 1);
    } else if (first == "NEXT") {
        set(BlockRole::closes, BlockKind::for_block, 1);
    } else if (first == "DO") {
        set(BlockRole::opens, BlockKind::do_block, 1);
    } else if (first == "LOOP") {
        set(BlockRole::closes, BlockKind::do_block, 1);
    } else if (first == "WHILE") {
        set(BlockRole::opens, BlockKind::while_block, 1);
    } else if (first == "WEND") {
        set(BlockRole::closes, BlockKind::while_block, 1);
    } else if (first == "SELECT" && second == "CASE") {
        set(BlockRole::opens, BlockKind::select_block, 2);
    } else if (first == "CASE") {
        set(BlockRole::middle, BlockKind::select_block, second == "ELSE" ? 2 : 1);
    } else if (first == "SUB") {
        set(BlockRole::opens, BlockKind::sub_block, 1);
    } else if (first == "FUNCTION") {
        set(BlockRole::opens, BlockKind::function_block, 1);
    }
    return role;
}

// The roles of the line's statements, in order.
std::vector<Role> line_roles(std::string_view line) {
    std::vector<Role> roles;
    std::vector<SourceToken> words;
    // Tokens carry the index of their statement within the line; a change of index ends the
    // previous statement.
    int statement = 0;
    auto finish = [&] {
        Role role = statement_role(line, words);
        if (role.role != BlockRole::none) roles.push_back(role);
        words.clear();
    };
    for (const SourceToken& token : tokenize_line(line)) {
        if (token.statement != statement) {
            finish();
            statement = token.statement;
        }
        // Comments, separators and labels are dropped so that words[0] is the statement's first
        // real token.
        if (token.kind != TokenKind::comment && token.kind != TokenKind::separator &&
            token.kind != TokenKind::label)
            words.push_back(token);
    }
    // The last statement has no following token to trigger finish, so it is finished here.
    finish();
    return roles;
}
} // namespace

std::vector<BlockGroup> find_block_groups(const std::vector<std::string_view>& lines) {
    std::vector<BlockGroup> groups;
    std::vector<size_t> open; // indices into groups
    for (size_t number = 0; number < lines.size(); ++number) {
        for (const Role& role : line_roles(lines[number])) {
            BlockWord word{int(number), role.start, role.length};
            if (role.role == BlockRole::opens) {
                groups.push_back({role.kind, {word}});
                open.push_back(groups.size() - 1);
                continue;
            }
            // A middle or closing word belongs to the innermost open block of
            // its kind; blocks opened inside it and never closed are given up.
            size_t depth = open.size();
            while (depth > 0 && groups[open[depth - 1]].kind != role.kind)
                --depth;
            // No open block of this kind: the word becomes an unclosed group of its own, so a
            // stray NEXT is still shown alone.
            if (depth == 0) {
                groups.push_back({role.kind, {word}});
                continue;
            }
            // Drops the open groups above the match from the stack; their groups stay in the
            // result with closed false. For FOR, then IF ... THEN, then NEXT, the NEXT finds FOR
            // one level down and the IF group is given up.
            open.resize(depth);
            BlockGroup& group = groups[open.back()];
            group.words.push_back(word);
            // A middle word joins the group but leaves it open.
            if (role.role == BlockRole::closes) {
                group.closed = true;
                open.pop_back();
            }
        }
    }
    return groups;
}

int group_at(const std::vector<BlockGroup>& groups, int line, size_t column) {
    // Linear scan in which the first group, in result order, whose word covers the column wins.
    // The end is inclusive: a word at start 4 with length 2 matches columns 4 to 6.
    for (size_t i = 0; i < groups.size(); ++i)
        for (const BlockWord& word : groups[i].words)
            if (word.line == line && column >= word.start && column <= word.start + word.length)
                return int(i);
    return -1;
}

BlockRole line_block_role(std::string_view line) {
    std::vector<Role> roles = line_roles(line);
    return roles.empty() ? BlockRole::none : roles.back().role;
}
