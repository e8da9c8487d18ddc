// Test support: records the message boxes shown while it lives.
#pragma once

#include <string>
#include <vector>

#include "platform/message_box.h"

class MessageLog {
public:
    // Routes every message box into texts, ignoring the title, and keeps the sink it replaced.
    MessageLog() {
        m_previous = set_message_box_sink(
            [this](const std::string& text, const std::string&) { texts.push_back(text); });
    }
    // Puts that sink back, so nested logs must end in reverse order.
    ~MessageLog() { set_message_box_sink(std::move(m_previous)); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    std::vector<std::string> texts;

private:
    MessageBoxSink m_previous;
};
