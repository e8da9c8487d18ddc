/*
 * Runs a child program with its standard output sent into an unlinked temporary file, waits for it
 * up to a time limit, and kills it on overrun. Afterwards the parent rewinds that file and reads
 * back what was written, keeping at most max_output bytes.
 */
#include "platform/output_capture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/temp_directory.h"

extern char** environ;

namespace {
// Output goes to a file that is gone from its folder once opened: the child can
// print as much as it likes without waiting for a reader.
int scratch_file() {
    std::string name = temp_directory() + "quillo-output-XXXXXX";
    // O_CLOEXEC keeps this descriptor out of the child, whose standard output is a duplicate made
    // by the spawn actions. Unlinking at once leaves no name behind, whatever happens later.
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

bool wait_for(pid_t pid, int& status, int limit_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return true;
        // An error other than an interruption, such as the child already having been reaped, ends
        // the wait as though the child had ended.
        if (ended < 0 && errno != EINTR) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        // The pause doubles from 200 microseconds only while it is under 5 ms, so it settles at
        // 6.4 ms: 200, 400, 800, 1600, 3200, 6400.
        if (pause < std::chrono::milliseconds(5)) pause *= 2;
    }
}
} // namespace

CapturedRun run_for_output(const std::string& path, const std::vector<std::string>& arguments,
                           int limit_ms, size_t max_output) {
    CapturedRun run;
    int out = scratch_file();
    if (out < 0) return run;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    pid_t pid = -1;
    if (posix_spawn_file_actions_init(&actions) == 0) {
        bool ok = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY,
                                                   0) == 0 &&
                  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO) == 0 &&
                  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY,
                                                   0) == 0;
        run.started =
            ok && posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    if (!run.started) {
        close(out);
        return run;
    }
    int status = 0;
    if (!wait_for(pid, status, limit_ms)) {
        run.timed_out = true;
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    // The child wrote through the same open file description, which leaves the shared offset at
    // the end of the file.
    lseek(out, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while (run.output.size() < max_output && (n = read(out, buffer, sizeof buffer)) > 0)
        run.output.append(buffer, std::min(size_t(n), max_output - run.output.size()));
    close(out);
    return run;
}
