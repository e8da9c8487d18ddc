// A .bsc image of any bytes loaded and run by the interpreter on the emulated
// screen, with a few keys queued. A run is bounded by its steps
// (interp/work_budget.h): the fuzzing build and the replay of the seeds and
// findings both link an interpreter built with the step budget, so that an
// input runs the same way in both.
#include "fuzz/fuzz_input.h"
#include "halden/device/device_state.h"
#include "halden/device/fonts.h"
#include "halden/device/handover.h"
#include "halden/device/keys.h"
#include "halden/device/testing/screen_text.h"
#include "interp/interp.h"
#include "interp/work_budget.h"

#ifndef QUILLO_STEP_BUDGET
#error "the interpreter fuzz target needs the interpreter built with its step budget"
#endif

namespace {
// Enter, Esc, an arrow, a digit and a letter: enough for INPUT and the key loops.
void queue_keys() {
    const uint32_t keys[] = {'1', 'A', 0x0D, 0x26, 0x1B};
    for (uint32_t code : keys)
        key_push(1, code, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TestScreen* screen = [] {
        load_fonts(HALDEN_FONT_DIR);
        return new TestScreen;
    }();
    (void)screen;
    std::string path = scratch_file("image.bsc", data, size);
    device_reset_state();
    queue_keys();
    g_runState = RUN_REQUESTED;
    g_stepBudget = 5000; // a step may draw a whole screen
    interp_run_once(path.c_str());
    g_runState = RUN_IDLE;
    return 0;
}
