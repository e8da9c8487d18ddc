/*
 * Builds the outline and the completion names from the text alone, calling tokenize_line once per
 * line. Labels and SUB or FUNCTION definitions become entries in source order, and every other
 * name is gathered upper-cased. find_definition then searches those entries, ignoring case.
 */
#include "halden/editing/source_outline.h"

#include <algorithm>
#include <set>

#include "halden/editing/quillo_words.h"
#include "halden/editing/source_tokens.h"

SourceOutline outline_of(const std::vector<std::string_view>& lines) {
    SourceOutline outline;
    // Sets keep each name once, upper-cased and sorted; procedures is used after the loop to
    // filter names.
    std::set<std::string> names;
    std::set<std::string> procedures;
    for (size_t number = 0; number < lines.size(); ++number) {
        std::string_view line = lines[number];
        std::vector<SourceToken> tokens = tokenize_line(line);
        for (size_t i = 0; i < tokens.size(); ++i) {
            const SourceToken& token = tokens[i];
            if (token.kind == TokenKind::label) {
                std::string_view name = token_text(line, token);
                // A name label's token ends with its colon, but a line-number label has none, so
                // "100" stays whole.
                if (!name.empty() && name.back() == ':') name.remove_suffix(1);
                outline.entries.push_back({OutlineKind::label, std::string(name), {}, int(number)});
                continue;
            }
            // Only a statement's first word counts, so "DECLARE SUB SHOW(N)" adds no entry:
            // DECLARE is the head and SUB is not.
            if (token.kind == TokenKind::keyword && token.head && i + 1 < tokens.size() &&
                tokens[i + 1].kind == TokenKind::name) {
                std::string word = upper_ascii(token_text(line, token));
                if (word != "SUB" && word != "FUNCTION") continue;
                const SourceToken& name = tokens[i + 1];
                std::string params;
                size_t after = name.start + name.length;
                // Parameters are copied raw from a '(' right after the name up to the first ')' on
                // the line; with no ')' the entry gets none.
                if (after < line.size() && line[after] == '(') {
                    size_t close = line.find(')', after);
                    if (close != std::string_view::npos)
                        params = line.substr(after, close + 1 - after);
                }
                outline.entries.push_back({word == "SUB" ? OutlineKind::sub : OutlineKind::function,
                                           std::string(token_text(line, name)), params,
                                           int(number)});
                procedures.insert(upper_ascii(token_text(line, name)));
                // Steps over the name token so the procedure's own name is not added to names.
                ++i;
                continue;
            }
            if (token.kind == TokenKind::name) names.insert(upper_ascii(token_text(line, token)));
        }
    }
    // Drops procedure names that reached names through other uses, such as SHOW after DECLARE SUB.
    for (const std::string& name : names)
        if (!procedures.count(name)) outline.names.push_back(name);
    return outline;
}

const OutlineEntry* find_definition(const SourceOutline& outline, std::string_view word) {
    std::string wanted = upper_ascii(word);
    // Linear search in source order: when a label and a procedure share a name, the first one
    // wins.
    for (const OutlineEntry& entry : outline.entries)
        if (upper_ascii(entry.name) == wanted) return &entry;
    return nullptr;
}
