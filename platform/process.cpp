/*
 * Starts programs with posix_spawn from argument vectors, with output optionally sent to
 * /dev/null, an optional working directory and a chosen environment. locate_program resolves names
 * against the program directory and the current directory. ChildProcess owns one child at a time:
 * start records its pid, wait polls until the child ends or time runs out, and the destructor
 * hands a running child to a detached reaper thread. start_process passes this process's pid to
 * the child in the owner variable.
 */
#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/owner_process.h"
#include "platform/paths.h"

extern char** environ;

namespace {
bool is_executable_file(const std::string& path) {
    struct stat info;
    // A directory can pass access with X_OK, so the regular-file type is checked as well.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// Starts path with argv (its own name first); output to /dev/null when asked, in
// directory when it is not empty.
bool spawn(const std::string& path, const std::vector<char*>& argv, bool discard_output,
           const std::string& directory, pid_t& pid, char* const* environment = environ) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    bool ok = true;
    // /dev/null is opened onto standard output first, and then standard error is made a copy of
    // it; the two actions depend on that order.
    if (discard_output)
        ok = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
                 0 &&
             posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO) == 0;
    if (ok && !directory.empty())
        ok = posix_spawn_file_actions_addchdir_np(&actions, directory.c_str()) == 0;
    if (ok) ok = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environment) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

std::string current_directory() {
    std::string buffer(4096, '\0');
    // A directory path longer than the buffer makes getcwd fail, giving an empty string, which
    // callers skip.
    if (!getcwd(buffer.data(), buffer.size())) return {};
    buffer.resize(buffer.find('\0'));
    return buffer;
}
} // namespace

std::string locate_program(std::string_view name, std::string_view program_directory) {
    if (name.empty()) return {};
    std::vector<std::string> names{std::string(name)};
    // "tool.exe" gives the candidates "tool.exe" and then "tool". Each is tried in the program
    // directory and then in the current directory before the next candidate.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".exe")
        names.emplace_back(name.substr(0, name.size() - 4));
    for (const std::string& candidate : names) {
        if (is_absolute_path(candidate)) {
            if (is_executable_file(candidate)) return candidate;
            continue;
        }
        for (const std::string& directory : {std::string(program_directory), current_directory()}) {
            if (directory.empty()) continue;
            std::string path = join_path(directory, candidate);
            if (is_executable_file(path)) return path;
        }
    }
    return {};
}

ChildProcess::~ChildProcess() {
    if (m_pid <= 0) return;
    // The child outlives the wait: a detached thread collects its exit so that
    // it does not stay behind as a zombie.
    pid_t pid = m_pid;
    // The thread blocks in waitpid until the child ends. The pid is captured by value because the
    // object is gone by then.
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool ChildProcess::start(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& directory) {
    // Only one child per object: a second start returns false until wait has seen the first child
    // end.
    if (m_pid > 0 || path.empty() || arguments.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    bool ok = spawn(path, argv, true, directory, pid);
    if (!ok) return false;
    m_pid = pid;
    m_signal = 0;
    return true;
}

bool ChildProcess::wait(int limit_ms, const std::function<void()>& tick) {
    if (m_pid <= 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        // An error other than an interruption, such as the child having been reaped elsewhere,
        // counts as an end with no signal recorded.
        if (done == m_pid || (done < 0 && errno != EINTR)) {
            if (done == m_pid && WIFSIGNALED(status)) m_signal = WTERMSIG(status);
            m_pid = -1;
            return true;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        if (tick) tick();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // The pause doubles from 1 ms up to 20 ms and is cut to the time left before the deadline;
        // tick runs on each pass before the sleep.
        std::this_thread::sleep_for(std::min(pause, left));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

bool start_process(const std::string& path, const std::vector<std::string>& arguments, pid_t* pid) {
    if (!is_executable_file(path)) return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // This process as the child's owner, in place of any owner it was given.
    const std::string prefix = std::string(kOwnerVariable) + "=";
    // The prefix includes '=', so only entries for exactly the owner variable are dropped. The
    // environ strings are borrowed, and owner lives until the spawn call returns.
    const std::string owner = prefix + std::to_string(getpid());
    std::vector<char*> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::string_view(*entry).substr(0, prefix.size()) != prefix)
            environment.push_back(*entry);
    environment.push_back(const_cast<char*>(owner.c_str()));
    environment.push_back(nullptr);
    pid_t child = -1;
    if (!spawn(path, argv, false, {}, child, environment.data())) return false;
    if (pid) *pid = child;
    return true;
}

bool process_running(pid_t pid) {
    // waitpid returns 0 for a child still running and the pid once it has ended, reaping it then.
    // It returns -1 for a pid that is not a child, which also reads as not running.
    return waitpid(pid, nullptr, WNOHANG) == 0;
}
