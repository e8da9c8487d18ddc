// The compile message table and the one place that shows a message.
#pragma once

#include <cstdint>

constexpr int COMPILE_MESSAGE_COUNT = 66;
constexpr int MESSAGE_SUCCESS = 63;

extern const char* const g_compileMessages[COMPILE_MESSAGE_COUNT];
// Message number of the failing statement; 0 when the handler left none.
extern uint16_t g_errorCode;

// Shows the message, prefixed with its line unless the line is 0.
void report_message(int message, int line);
