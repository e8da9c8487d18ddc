// The words of the language as the compiler knows them, for tools that document
// or check it: the statement keywords that compile (reserved words without a
// statement are left out) and the built-in routines' names.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> statement_keywords();
std::vector<std::string> builtin_names();
