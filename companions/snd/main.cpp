// Snd, the sound companion of simvm: a window "YelmSnd" of class "SndClass"
// that shows nothing and ends on the close message, or when the simvm that
// started it is gone.
#include "platform/command_line_help.h"
#include "platform/owner_process.h"
#include "platform/window_bus.h"

#include <cstdio>

namespace {
const char USAGE[] = "usage: Snd\n"
                     "       Snd --help | --version\n";
} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "Snd", USAGE);
        if (answered >= 0) return answered;
    }
    if (argc != 1) return usage_error(USAGE);
    WindowEndpoint window;
    OwnerWatch owner;
    owner.open();
    if (!window.create("SndClass", "YelmSnd")) {
        std::fprintf(stderr, "Snd: a sound window is open already\n");
        return 1;
    }
    owner.start([&window] { window.quit(); });
    window.run([&window, &owner](const WindowMessage& message) -> int64_t {
        if (message.message == 16) window.quit();
        if (message.message == kOwnerQueryMessage && owner.owner_gone()) return kOwnerGoneAnswer;
        return 0;
    });
    return 0;
}
