// compile_file for a source in either code: a UTF-8 source (see
// source_encoding.h) is converted to GB2312 first and compiled from a private
// temporary copy; a GB2312 source goes to the compiler untouched.
#pragma once

#include <string>

#include "compiler/compile_messages.h"

// Shows the outcome with show_message, as compile_file does; a UTF-8 source with
// a character that has no GB2312 form shows its line and the character, and
// leaves the output file empty as a failed compile does. Gives compile_file's
// outcome, or MSG_CANNOT_OPEN_SOURCE for a UTF-8 source that cannot be taken.
CompileMessage compile_source_file(const std::string& source_path, const std::string& output_path);
