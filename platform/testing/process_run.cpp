/*
 * Runs a program with its output and error going into unlinked scratch files, waits for it, then
 * reads both files back. Files rather than pipes let the parent wait without reading, since a full
 * pipe could stall the child.
 */
#include "platform/testing/process_run.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A scratch file that is gone from its folder once opened.
int scratch_file() {
    char name[] = "/tmp/quillo-out-XXXXXX";
    int fd = mkstemp(name);
    // Unlinked at once: the file lives only as long as its descriptor.
    if (fd >= 0) unlink(name);
    return fd;
}

std::string read_back(int fd) {
    std::string text;
    // The child shared this descriptor's offset, which now sits at the end; rewinding reads from
    // the start.
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(fd);
    return text;
}
} // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& directory,
                          const std::vector<std::string>& environment) {
    ProcessResult result;
    int out = scratch_file();
    int err = scratch_file();
    if (out < 0 || err < 0) {
        if (out >= 0) close(out);
        if (err >= 0) close(err);
        return result;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(err, 2);
        // Standard input reads as empty, so a program reading it sees end of input at once.
        int none = open("/dev/null", O_RDONLY);
        dup2(none, 0);
        // A directory that cannot be entered gives 127, the same as a failed exec.
        if (chdir(directory.c_str()) != 0) _exit(127);
        for (const std::string& e : environment)
            putenv(const_cast<char*>(e.c_str()));
        // argv[0] is the program path; execv does no PATH search, so program must be a path.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // A killed child or a failed fork leaves status at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.output = read_back(out);
    result.error = read_back(err);
    return result;
}
