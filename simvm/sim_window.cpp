/*
 * Keeps the one window endpoint and its message handler. CreateSimWindow records the machine
 * thread's body, opens the endpoint and hands the handler a creation message, whose handling
 * starts that thread and records whether it started. Key, mouse, timer and character messages are
 * copied into the event queue, key messages after updating the key state. The close message passes
 * the close on to the LCD and sound companions and ends the loop that RunSimWindow runs.
 */
#include "simvm/sim_window.h"

#include "platform/key_state.h"
#include "platform/worker_thread.h"
#include "simvm/event_queue.h"
#include "simvm/lcd_link.h"

namespace {
WindowEndpoint g_window;
bool g_threadStarted = false;
void (*g_machineThread)() = nullptr;
} // namespace

WindowEndpoint& SimWindow() {
    return g_window;
}

bool CreateSimWindow(void (*machineThread)(), bool reachable) {
    g_machineThread = machineThread;
    bool open = reachable ? g_window.create(kSimClass, kSimTitle) : g_window.create_local();
    if (!open) return false;
    // The creation message goes straight to the handler, so the machine thread has been started
    // (or has failed) before this function returns.
    SimWindowProc(WindowMessage{kCreateMessage, 0, 0, {}});
    return g_threadStarted;
}

int64_t SimWindowProc(const WindowMessage& message) {
    switch (message.message) {
    case kCreateMessage:
        g_threadStarted = g_machineThread && start_worker_thread(g_machineThread);
        return 0;
    case kCloseMessage:
        SendToLcd(kCloseMessage, 0, 0);
        SendToSound(kCloseMessage, 0, 0);
        g_window.quit();
        return 0;
    case kKeyDown:
    case kKeyUp:
        key_state_message(message.message, message.wparam);
        QueuePut(message.message, message.wparam, message.lparam);
        return 0;
    case kTimer:
    case kLeftButtonDown:
    case kLeftButtonUp:
    case kLeftButtonDoubleClick:
        QueuePut(message.message, message.wparam, message.lparam);
        return 0;
    case kImeCharacter:
        QueuePut(kCharacter, message.wparam, message.lparam);
        return 0;
    default:
        return 0;
    }
}

void RunSimWindow() {
    g_window.run(SimWindowProc);
}

void CloseSimWindow() {
    g_window.post(WindowMessage{kCloseMessage, 0, 0, {}});
}

void StartTick() {
    g_window.set_timer(1, kTickPeriodMs);
}

void StopTick() {
    g_window.kill_timer(1);
}
