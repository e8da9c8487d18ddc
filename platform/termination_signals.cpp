/*
 * Turns termination signals into a byte on a pipe: the handler writes the signal number, and a
 * watcher thread reading the pipe runs the cleanup on another thread, waits for it at most the
 * limit, then raises the signal again with its default action. A second signal while the first is
 * handled ends the process at once.
 */
#include "platform/termination_signals.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signalled = 0;

// Only async-signal-safe calls are made here; errno is saved around write so the interrupted code
// sees it unchanged.
void on_signal(int sig) {
    if (g_signalled) {
        // Asked twice: no more waiting.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_signalled = sig;
    const int saved = errno;
    // Signal numbers fit in a byte, so the watcher reads the number back whole.
    unsigned char byte = static_cast<unsigned char>(sig);
    (void)!write(g_pipe[1], &byte, 1);
    errno = saved;
}

[[noreturn]] void end_by(int sig) {
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    // The signal may be blocked in this thread; unblocking it lets raise deliver it at once.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig); // not reached: the signal's default action ends the process
}
} // namespace

bool end_after_cleanup_on_termination(std::function<void()> cleanup, int limit_ms) {
    // A second call, or a failed pipe, returns false and leaves the first call's watcher in place.
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC) != 0) return false;
    try {
        std::thread([cleanup = std::move(cleanup), limit_ms] {
            unsigned char byte = 0;
            // Loops until one byte arrives, so an interrupted read does not start the cleanup.
            while (read(g_pipe[0], &byte, 1) != 1) {
            }
            const int sig = byte;
            // The cleanup may wait on a helper that hangs: it gets its time and
            // no more.
            struct Done {
                std::mutex lock;
                std::condition_variable changed;
                bool done = false;
            };
            // Shared ownership keeps the flag alive for whichever thread is last to use it.
            auto done = std::make_shared<Done>();
            std::thread([cleanup, done] {
                cleanup();
                std::lock_guard<std::mutex> hold(done->lock);
                done->done = true;
                done->changed.notify_all();
            }).detach();
            std::unique_lock<std::mutex> hold(done->lock);
            // The predicate covers a cleanup that finished before the wait began, and spurious
            // wake-ups.
            done->changed.wait_for(hold, std::chrono::milliseconds(limit_ms),
                                   [&] { return done->done; });
            end_by(sig);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    // Handlers are installed only once the watcher runs; SA_RESTART restarts system calls the
    // signal interrupts.
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        if (sigaction(sig, &action, nullptr) != 0) return false;
    return true;
}
