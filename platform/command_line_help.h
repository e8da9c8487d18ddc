// The options every program of the suite answers the same way.
#pragma once

// The suite's version, as "--version" prints it.
const char* suite_version();

// For "--help" prints the usage on standard output and returns 0; for
// "--version" prints "PROGRAM VERSION" and returns 0; otherwise returns -1
// and prints nothing.
int answer_help_or_version(const char* option, const char* program, const char* usage);

// An unknown option or a malformed command line: the usage on standard error,
// status 2.
int usage_error(const char* usage);

inline constexpr int EXIT_USAGE_ERROR = 2;
