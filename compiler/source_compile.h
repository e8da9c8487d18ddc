// compile_file for a source in either code: a UTF-8 source (see
// source_encoding.h) is converted to GB2312 first and compiled from a private
// temporary copy; a GB2312 source goes to the compiler untouched.
#pragma once

#include <string>

// Shows the outcome with show_message, as compile_file does; a UTF-8 source with
// a character that has no GB2312 form shows its line and the character, and
// leaves the output file empty as a failed compile does.
void compile_source_file(const std::string& source_path, const std::string& output_path);
