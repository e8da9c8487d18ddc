// Where the compiler's one outcome text goes. The program that calls the
// compiler installs a sink (the dialog's message line, the command line, a
// test's recorder); without one the text goes to standard error. Texts are UTF-8.
#pragma once

#include <functional>
#include <string>

using MessageSink = std::function<void(const std::string& text)>;

// Installs a sink and returns the previous one (empty for the default).
MessageSink set_message_sink(MessageSink sink);
void show_message(const std::string& text);
