// Starting other programs, in place of the system's process services: the
// program and its arguments are passed as they are, never through a shell.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts path with the arguments; false when it cannot be started (missing, not
// executable). The child's exit is not waited for.
bool start_process(const std::string& path, const std::vector<std::string>& arguments,
                   pid_t* pid = nullptr);
// False once the child has ended (it is then reaped).
bool process_running(pid_t pid);
