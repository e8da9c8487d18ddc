// The program's own names as the editor offers them: the procedures and labels
// of the outline (and of go to definition), and every other name for
// completion. Read from the text alone, so it is there for a program that does
// not compile yet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class OutlineKind { sub, function, label };

struct OutlineEntry {
    OutlineKind kind;
    std::string name;   // as written; labels without their colon
    std::string params; // "(LOW, HIGH)" for procedures, else empty
    int line;           // from 0
};

struct SourceOutline {
    std::vector<OutlineEntry> entries; // in source order; definitions, not declarations
    std::vector<std::string> names;    // variables, constants, arrays: upper case, sorted, once
};

SourceOutline outline_of(const std::vector<std::string_view>& lines);

// The entry a word (any case) names: a procedure or a label, or null.
const OutlineEntry* find_definition(const SourceOutline& outline, std::string_view word);
