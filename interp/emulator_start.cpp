/*
 * Brings the emulator up for a run: fonts, the drawing screen, a device state reset and a single
 * interpreter thread.
 */
#include "interp/emulator_start.h"

#include "halden/device/device_state.h"
#include "halden/device/fonts.h"
#include "halden/device/screen_primitives.h"
#include "interp/interp.h"
#include "platform/worker_thread.h"

bool start_emulator(EmuScreen* screen, const std::string& font_directory) {
    static bool started = false;
    if (font_directory.empty())
        load_fonts();
    else
        load_fonts(font_directory);
    g_screen = screen;
    device_reset_state();
    // A failed start leaves started false, so the next call tries again.
    if (!started) started = start_worker_thread(interp_main);
    return started;
}
