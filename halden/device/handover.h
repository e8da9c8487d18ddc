// What the dialog thread and the interpreter thread share: the run state and the
// path to run, the wake-up event, and the message text that reaches the dialog
// through a synchronous notification. Keys are in keys.h, the program timer in
// program_timer.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/auto_reset_event.h"
#include "platform/show_message.h"

// g_runState: 0 idle or stop requested, 2 a run was requested and is going on.
constexpr int16_t RUN_IDLE = 0;
constexpr int16_t RUN_REQUESTED = 2;
constexpr size_t RUN_PATH_SIZE = 260;

extern std::atomic<int16_t> g_runState;
// Zero-terminated; written only while the interpreter thread is idle.
extern char g_runPath[RUN_PATH_SIZE];
// The interpreter thread sleeps on it. It lives as long as the process, since
// the interpreter thread may still be asleep on it when the process ends.
extern AutoResetEvent& g_wakeEvent;
// Text for the next message-line update (UTF-8); read by the dialog inside
// notify_dialog(NOTIFY_MESSAGE).
extern std::string g_message;

// The notification's wParam.
constexpr int NOTIFY_RUN_ENDED = 0;
constexpr int NOTIFY_MESSAGE = 1;

void wait_signal();
void signal_worker();

// Whoever plays the dialog installs the receiver of notify_dialog. The receiver
// must return only when the dialog has handled the notification, and must handle
// one sent from the dialog's own thread at once. Returns the previous receiver.
using DialogReceiver = std::function<void(int what)>;
DialogReceiver set_dialog_receiver(DialogReceiver receiver);
// Synchronous: returns when the receiver has handled it. Without a receiver it
// does nothing.
void notify_dialog(int what);

// Routes show_message (compile outcomes and the running program's messages) into
// g_message and notify_dialog(NOTIFY_MESSAGE). The dialog calls it once at start;
// gives the route that was installed before.
MessageSink install_message_route();

// Copies a path into g_runPath, cut to fit.
void set_run_path(const std::string& path);
