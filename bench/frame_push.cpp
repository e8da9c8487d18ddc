// Runs simvm in a simulator folder of its own with the real LCD companion (on
// Qt's offscreen platform unless a display is asked for) and prints the frames
// per second of bench/simvm_frames.zqs.
//   frame_push SIMVM PROGRAM.bin
#include "platform/window_bus.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: frame_push SIMVM PROGRAM.bin\n");
        return 2;
    }
    // The path is made absolute before the child changes into the simulator folder, so execl still
    // finds simvm from there.
    const std::string simvm = fs::canonical(argv[1]).string();
    // mkdtemp fills in the trailing X's in place, so pattern then holds the new folder's name.
    char pattern[] = "/tmp/quillo-frames-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    fs::create_directories(root / "Quillo");
    fs::create_directories(root / "simvm");
    fs::copy_file(argv[2], root / "Quillo" / "test.bin");
    // Both variables are set before fork, so the child inherits them. The process id makes the
    // namespace differ from run to run.
    setenv("QUILLO_NAMESPACE", ("frames-" + std::to_string(getpid())).c_str(), 1);
    setenv("QUILLO_MESSAGE_BOXES", "stderr", 1);
    // The platform is set only when it is absent, so a display named in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int out[2];
    if (pipe(out) != 0) return 1;
    pid_t child = fork();
    // In the child, standard output goes to the pipe so the parent reads simvm's lines. Exit codes
    // 99 and 98 tell a failed chdir from a failed exec.
    if (child == 0) {
        if (chdir((root / "simvm").c_str()) != 0) _exit(99);
        dup2(out[1], 1);
        close(out[0]);
        execl(simvm.c_str(), "simvm", nullptr);
        _exit(98);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[256];
    using Clock = std::chrono::steady_clock;
    Clock::time_point start{}, end{};
    long count = 0;
    // Timing runs from the "go" line to the first positive number printed after it, which is taken
    // as the frame count. Later lines are read only so the loop ends when simvm closes its output.
    while (std::fgets(line, sizeof line, lines)) {
        if (std::strcmp(line, "go\n") == 0) {
            start = Clock::now();
        } else if (start != Clock::time_point{} && count == 0 && std::atol(line) > 0) {
            end = Clock::now();
            count = std::atol(line);
            // The end message waits for a key.
            WindowRef sim = find_window("SimClass", "Sim");
            // The message carries a space character, so the waiting simvm can finish.
            sim.post({256, ' ', 1, {}});
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::remove_all(root);
    // A count of zero means no positive number followed "go" before the pipe closed.
    if (count == 0) {
        std::fprintf(stderr, "frame_push: the program did not finish\n");
        return 1;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    std::printf("simvm frames: %ld frames of 320 x 240 x 32 in %.3f s: %.0f frames per second\n",
                count, seconds, double(count) / seconds);
    return 0;
}
