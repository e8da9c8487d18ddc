/*
 * Routes outcome texts to one process-wide sink, falling back to standard error with a newline
 * when none is set.
 */
#include "platform/show_message.h"

#include <cstdio>
#include <utility>

static MessageSink g_messageSink;

MessageSink set_message_sink(MessageSink sink) {
    return std::exchange(g_messageSink, std::move(sink));
}

void show_message(const std::string& text) {
    if (g_messageSink)
        g_messageSink(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}
