/*
 * Loads fonts on every call, from the default place when no directory is given, points the
 * interpreter at this screen, and starts the worker thread once.
 */
#include "emulator_start.h"

#include "fonts.h"
#include "handover.h"
#include "interp.h"
#include "screen_primitives.h"
#include "platform/worker_thread.h"

bool start_emulator(EmuScreen* screen, const std::string& font_directory) {
    static bool started = false;
    if (font_directory.empty())
        load_fonts();
    else
        load_fonts(font_directory);
    g_screen = screen;
    // A failed start leaves started false, so a later call tries again; g_runState is set to idle
    // before the thread can run.
    if (!started) {
        g_runState = RUN_IDLE;
        started = start_worker_thread(interp_main);
    }
    return started;
}
