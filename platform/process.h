// Starting other programs, in place of the system's process services: always from
// an argument vector, never through a shell, so no name or path can change what
// is run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Where a program named by a relative path is found: in the program directory
// first, then in the current directory. A name ending in ".exe" is tried as
// written, then without the extension. An absolute name is taken as it is. Gives
// the path of an executable regular file, or empty when there is none.
std::string locate_program(std::string_view name, std::string_view program_directory);

// A tool run as a build step: standard output and error discarded, and a bounded
// wait after which the caller goes on and the program keeps running.
class ChildProcess {
public:
    ChildProcess() = default;
    // A child that has not ended is left running; it is reaped when it ends.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts path with the given argument vector (arguments[0] is the program's
    // own name), in directory when it is not empty. Standard input is inherited;
    // standard output and error go to /dev/null. False when it cannot be started.
    bool start(const std::string& path, const std::vector<std::string>& arguments,
               const std::string& directory = {});
    // Waits at most limit_ms for the child to end, calling tick now and then while
    // it waits; true when it has ended. The child is never killed.
    bool wait(int limit_ms, const std::function<void()>& tick = {});
    bool running() const { return m_pid > 0; }
    // The signal that ended the child (a crash, a kill); 0 while it runs and
    // after an exit of its own.
    int end_signal() const { return m_signal; }

private:
    pid_t m_pid = -1;
    int m_signal = 0;
};

// Starts path with the arguments (after the program's own name), keeping this
// process's standard streams; false when it cannot be started. The child's exit
// is not waited for. The child's environment names this process as its owner
// (platform/owner_process.h), so a helper that watches its owner ends with it.
bool start_process(const std::string& path, const std::vector<std::string>& arguments,
                   pid_t* pid = nullptr);
// False once the child has ended (it is then reaped).
bool process_running(pid_t pid);
