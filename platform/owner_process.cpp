#include "platform/owner_process.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Without process descriptors the owner is looked at this often.
constexpr int kLookMs = 250;

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}
} // namespace

OwnerWatch::~OwnerWatch() {
    stop();
    if (m_pidfd >= 0) ::close(m_pidfd);
}

bool OwnerWatch::open() {
    stop();
    if (m_pidfd >= 0) ::close(m_pidfd);
    m_pidfd = -1;
    m_owner = 0;
    const char* text = std::getenv(kOwnerVariable);
    if (!text || !*text) return false;
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    if (*end || pid <= 1 || pid != long(pid_t(pid))) return false;
    m_owner = pid_t(pid);
    // The owner is the parent: while it is, the descriptor cannot name another
    // process that took its number later.
    m_pidfd = open_pidfd(m_owner); // close-on-exec from the start
    return true;
}

bool OwnerWatch::owner_gone() const {
    // A process whose parent ends is handed to another at that moment.
    return m_owner > 0 && getppid() != m_owner;
}

void OwnerWatch::start(std::function<void()> on_gone) {
    stop();
    if (m_owner <= 0) return;
    m_stop = eventfd(0, EFD_CLOEXEC);
    if (m_stop < 0) return;
    m_thread = std::thread([this, on_gone = std::move(on_gone)] {
        for (;;) {
            if (owner_gone()) {
                on_gone();
                return;
            }
            pollfd fds[2] = {{m_stop, POLLIN, 0}, {m_pidfd, POLLIN, 0}};
            int ready = poll(fds, m_pidfd >= 0 ? 2 : 1, m_pidfd >= 0 ? -1 : kLookMs);
            if (ready < 0 && errno != EINTR) return;
            if (ready > 0 && fds[0].revents) return;
            // The process descriptor is readable from the owner's end, a moment
            // before this process is handed over.
            if (ready > 0 && fds[1].revents) {
                on_gone();
                return;
            }
        }
    });
}

void OwnerWatch::stop() {
    if (m_thread.joinable()) {
        uint64_t one = 1;
        (void)!write(m_stop, &one, sizeof one);
        m_thread.join();
    }
    if (m_stop >= 0) ::close(m_stop);
    m_stop = -1;
}
