// Snd, the sound companion of simvm: a window "YelmSnd" of class "SndClass"
// that shows nothing and ends on the close message.
#include "platform/window_bus.h"

#include <cstdio>

int main() {
    WindowEndpoint window;
    if (!window.create("SndClass", "YelmSnd")) {
        std::fprintf(stderr, "Snd: a sound window is open already\n");
        return 1;
    }
    window.run([&window](const WindowMessage& message) -> int64_t {
        if (message.message == 16) window.quit();
        return 0;
    });
    return 0;
}
