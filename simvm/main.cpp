// simvm: the device simulator. Started without arguments in its folder, it runs
// "../Quillo/test.bin" with the LCD shown by the LCD companion; "simvm --run
// PROGRAM" runs a device program without companions, its console on standard
// output.
#include "platform/desktop_message_box.h"
#include "platform/paths.h"
#include "simvm/headless.h"
#include "simvm/sim_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
int Usage() {
    std::fprintf(stderr, "usage: simvm\n"
                         "       simvm --run PROGRAM [--keys KEYS] [--screen FILE.png] "
                         "[--timeout SECONDS]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        install_desktop_message_boxes(join_path(executable_directory(), "../Lcd/Lcd"));
        InstallStdoutConsole();
        int code = SimMain();
        FinishStdoutConsole();
        // The machine thread may still be inside the program (the window was
        // closed from outside); the process ends with it, as a window program does.
        std::_Exit(code);
    }
    if (argc < 3 || std::strcmp(argv[1], "--run") != 0) return Usage();
    HeadlessOptions options;
    options.Program = argv[2];
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        std::string name = argv[i];
        if (name == "--keys") {
            options.Keys = argv[i + 1];
        } else if (name == "--screen") {
            options.Screen = argv[i + 1];
        } else if (name == "--timeout") {
            char* end = nullptr;
            options.Timeout = std::strtod(argv[i + 1], &end);
            if (*end || !(options.Timeout > 0)) return Usage();
        } else {
            return Usage();
        }
    }
    int code = RunHeadless(options);
    std::fflush(stdout);
    std::_Exit(code);
}
