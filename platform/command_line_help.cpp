/*
 * Answers the "--help" and "--version" options and reports a usage error with the exit status
 * EXIT_USAGE_ERROR.
 */
#include "platform/command_line_help.h"

#include <cstdio>
#include <cstring>

const char* suite_version() {
    // The text is the QUILLO_VERSION macro.
    return QUILLO_VERSION;
}

int answer_help_or_version(const char* option, const char* program, const char* usage) {
    // A null option, such as a missing argument, counts as neither option.
    if (!option) return -1;
    if (std::strcmp(option, "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (std::strcmp(option, "--version") == 0) {
        std::printf("%s %s\n", program, suite_version());
        return 0;
    }
    return -1;
}

int usage_error(const char* usage) {
    std::fputs(usage, stderr);
    return EXIT_USAGE_ERROR;
}
