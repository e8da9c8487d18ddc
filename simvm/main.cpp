// simvm: the device simulator. Started without arguments in its folder, it runs
// "../Quillo/test.bin" with the LCD shown by the LCD companion; "simvm --run
// PROGRAM" runs a device program without companions, its console on standard
// output.
#include "platform/command_line_help.h"
#include "platform/desktop_message_box.h"
#include "platform/paths.h"
#include "platform/termination_signals.h"
#include "platform/user_data.h"
#include "simvm/headless.h"
#include "simvm/lcd_link.h"
#include "simvm/sim_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
const char USAGE[] = "usage: simvm\n"
                     "       simvm --run PROGRAM [--keys KEYS] [--screen FILE.png] "
                     "[--timeout SECONDS]\n"
                     "       simvm --help | --version\n";

int Usage() {
    return usage_error(USAGE);
}

// Installed, the simulator folder around this program (PREFIX/lib/quillo/sim)
// is read-only and shared: the user's own copy of the template, made on first
// use, becomes the current folder, so that "../Quillo/test.bin" and
// "../Sim.ini" are the user's. From a build tree nothing changes.
bool EnterUserSimFolder() {
    const std::string source = installed_template_folder("../../../..");
    if (source.empty()) return true;
    const std::string folder = user_data_folder();
    provide_user_copy(source, folder);
    const std::string current = join_path(folder, "sim/simvm");
    if (folder.empty() || chdir(current.c_str()) != 0) {
        std::fprintf(stderr, "simvm: cannot use the simulator folder %s\n", current.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "simvm", USAGE);
        if (answered >= 0) return answered;
    }
    if (argc == 1) {
        // Ctrl+C, kill or a closed terminal take the companions along; a
        // companion also ends by itself once this process is gone.
        end_after_cleanup_on_termination(CloseCompanions, 1000);
        if (!EnterUserSimFolder()) return 1;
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
