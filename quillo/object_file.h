// The object file between Quillo and Mordo: a short text header, then the
// generated assembly. See quillo/README.md.
#pragma once

#include <string>
#include <utility>
#include <vector>

inline constexpr char OBJECT_MAGIC[] = "QUILLO-OBJECT 1";
inline constexpr char OBJECT_HEADER_END[] = "---";

struct ObjectFile {
    std::string source_name; // the source file's name, UTF-8
    // Where source lines start: a label of the assembly and the line's number.
    std::vector<std::pair<std::string, int>> lines;
    std::string assembly; // zqasm text (UTF-8)
};

std::string write_object_text(const ObjectFile& object);
// False, with a reason, when the text is no object of this version.
bool read_object_text(const std::string& text, ObjectFile& object, std::string& error);

// Writes text to name in the temporary directory, GB2312, replacing a file of
// ours; used for "compiler.err" and "linker.err".
bool write_error_file(const char* name, const std::string& utf8_text);
// Removes the named error file when it is ours.
void remove_error_file(const char* name);
