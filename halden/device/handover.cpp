/*
 * Defines the shared state and its routes: the wake-up event works as an auto-reset event, and
 * notify_dialog calls the installed receiver.
 */
#include "halden/device/handover.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

std::atomic<int16_t> g_runState{RUN_IDLE};
char g_runPath[RUN_PATH_SIZE];
AutoResetEvent& g_wakeEvent = *new AutoResetEvent;
std::string g_message;

namespace {
std::mutex g_receiverMutex;
DialogReceiver g_receiver;
} // namespace

void wait_signal() {
    g_wakeEvent.wait();
}

void signal_worker() {
    g_wakeEvent.set();
}

DialogReceiver set_dialog_receiver(DialogReceiver receiver) {
    std::lock_guard<std::mutex> hold(g_receiverMutex);
    return std::exchange(g_receiver, std::move(receiver));
}

void notify_dialog(int what) {
    // The receiver is copied under the mutex but called outside it, so one that blocks until the
    // dialog has handled the notification does not hold the mutex meanwhile.
    DialogReceiver receiver;
    {
        std::lock_guard<std::mutex> hold(g_receiverMutex);
        receiver = g_receiver;
    }
    if (receiver) receiver(what);
}

MessageSink install_message_route() {
    return set_message_sink([](const std::string& text) {
        g_message = text;
        notify_dialog(NOTIFY_MESSAGE);
    });
}

void set_run_path(const std::string& path) {
    // One byte is kept for the zero: a 300-character path keeps its first 259.
    size_t length = std::min(path.size(), RUN_PATH_SIZE - 1);
    std::memcpy(g_runPath, path.data(), length);
    g_runPath[length] = 0;
}
