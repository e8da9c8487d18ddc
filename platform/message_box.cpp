/*
 * Keeps one replaceable sink for message boxes behind a mutex and hands each box to it, or to
 * standard error when none is installed.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {
std::mutex g_sinkLock;
MessageBoxSink g_sink;
} // namespace

MessageBoxSink set_message_box_sink(MessageBoxSink sink) {
    std::lock_guard<std::mutex> hold(g_sinkLock);
    return std::exchange(g_sink, std::move(sink));
}

void show_message_box(const std::string& text, const std::string& caption) {
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> hold(g_sinkLock);
        // Copied here and called only after the lock is released, so a sink may itself call
        // set_message_box_sink without blocking on this mutex.
        sink = g_sink;
    }
    if (sink) {
        sink(text, caption);
        return;
    }
    if (caption.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
