/*
 * Keeps the message tables built from the one list in the header, the current error code, and the
 * last message shown with its line. report_message is the single path that both records and shows
 * a message, and clear_last_reported puts the record back to its start values.
 */
#include "compiler/compile_messages.h"

#include <string>

#include "platform/show_message.h"

CompileMessage g_errorCode = MSG_PARSE_ERROR;

// The macro expands each entry to its text in list order, so a CompileMessage value indexes its
// own text.
const char* const g_compileMessages[COMPILE_MESSAGE_COUNT] = {
#define QUILLO_MESSAGE_TEXT(name, text) text,
    QUILLO_COMPILE_MESSAGES(QUILLO_MESSAGE_TEXT)
#undef QUILLO_MESSAGE_TEXT
};

const char* const g_compileMessageNames[COMPILE_MESSAGE_COUNT] = {
#define QUILLO_MESSAGE_NAME(name, text) #name,
    QUILLO_COMPILE_MESSAGES(QUILLO_MESSAGE_NAME)
#undef QUILLO_MESSAGE_NAME
};

namespace {
CompileMessage g_lastReported = MSG_PARSE_ERROR;
int g_lastReportedLine = 0;
} // namespace

CompileMessage last_reported_message() {
    return g_lastReported;
}

int last_reported_line() {
    return g_lastReportedLine;
}

void clear_last_reported() {
    g_lastReported = MSG_PARSE_ERROR;
    g_lastReportedLine = 0;
}

std::string with_line(int line, const std::string& text) {
    if (line == 0) return text;
    return "第" + std::to_string(line) + "行:" + text;
}

void report_message(CompileMessage message, int line) {
    // An out-of-range value falls back to MSG_PARSE_ERROR before the table is indexed, so both the
    // record and the lookup stay within the COMPILE_MESSAGE_COUNT entries.
    if (message >= COMPILE_MESSAGE_COUNT) message = MSG_PARSE_ERROR;
    g_lastReported = message;
    g_lastReportedLine = line;
    show_message(with_line(line, g_compileMessages[message]));
}
