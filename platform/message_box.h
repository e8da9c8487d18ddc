// Message boxes with an OK button. The programs' cores call show_message_box; the
// program that owns a window installs a sink that shows a real box, tests install
// one that records. Without a sink the text goes to standard error.
// Texts are UTF-8. An empty caption stands for the system's default caption.
#pragma once

#include <functional>
#include <string>

using MessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;

// Installs a sink and returns the previous one (empty for the default).
MessageBoxSink set_message_box_sink(MessageBoxSink sink);
void show_message_box(const std::string& text, const std::string& caption = {});
