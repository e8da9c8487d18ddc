// Snd, the sound companion of simvm: a window "YelmSnd" of class "SndClass"
// that shows nothing and ends on the close message, or when the simvm that
// started it is gone.
#include "platform/owner_process.h"
#include "platform/window_bus.h"

#include <cstdio>

int main() {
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
