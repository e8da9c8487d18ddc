/*
 * Chooses whether message boxes go to the desktop and installs a sink that runs the helper for
 * each box and waits for it to exit. Standard error takes the text whenever the helper is not used
 * or does not succeed.
 */
#include "platform/desktop_message_box.h"

#include "platform/message_box.h"
#include "platform/process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

bool desktop_message_boxes_wanted() {
    const char* mode = std::getenv("QUILLO_MESSAGE_BOXES");
    // "stderr" wins even when a display is present.
    if (mode && std::strcmp(mode, "stderr") == 0) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A display variable that is set but empty counts as unset.
    return (x11 && *x11) || (wayland && *wayland);
}

void install_desktop_message_boxes(const std::string& helper) {
    if (!desktop_message_boxes_wanted()) return;
    // helper is captured by copy, so the sink stays valid after the caller's string is gone.
    set_message_box_sink([helper](const std::string& text, const std::string& caption) {
        pid_t child = 0;
        if (start_process(helper, {"--message-box", caption, text}, &child)) {
            int status = 0;
            // Waiting is retried when a signal interrupts it, so the box is not abandoned early.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            // Only a normal exit with status 0 counts as shown; any other outcome also prints the
            // text.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        }
        if (caption.empty())
            std::fprintf(stderr, "%s\n", text.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    });
}
