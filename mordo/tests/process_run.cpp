/*
 * Runs a program in a forked child inside the given folder with extra environment entries, sending
 * its standard output to an unlinked temporary file and standard error to /dev/null. The parent
 * waits, keeps the exit status only for a normal exit, then reads the capture back.
 */
#include "mordo/tests/process_run.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& directory,
                          const std::vector<std::string>& environment) {
    ProcessResult result;
    char name[] = "/tmp/quillo-out-XXXXXX";
    int out = mkstemp(name);
    if (out < 0) return result;
    // Once unlinked, the file lives only through the descriptor the child inherits, so closing it
    // removes the capture.
    unlink(name);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // Status 127 marks a child that could not enter the folder or start the program.
        if (chdir(directory.c_str()) != 0) _exit(127);
        for (const std::string& e : environment)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    // The child's writes moved the shared file offset to the end, so rewind before reading.
    lseek(out, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out, buffer, sizeof buffer)) > 0)
        result.output.append(buffer, size_t(n));
    close(out);
    return result;
}
