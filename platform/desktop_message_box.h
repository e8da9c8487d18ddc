// Message boxes for a program that has no window toolkit of its own: a helper
// program shows each box ("HELPER --message-box CAPTION TEXT") and the caller
// waits until the user has answered. Without a display, when
// QUILLO_MESSAGE_BOXES is "stderr", or when the helper cannot be started, the
// text goes to standard error and counts as answered with OK.
#pragma once

#include <string>

// True when boxes will be shown on a desktop.
bool desktop_message_boxes_wanted();
// Installs the sink (see platform/message_box.h).
void install_desktop_message_boxes(const std::string& helper);
