// A .bsc image of any bytes loaded and run by the interpreter on the emulated
// screen, with a few keys queued. In a fuzzing build a run is bounded by its
// steps (interp/work_budget.h); when the seeds and findings are replayed in an
// ordinary build, a watchdog stops a run that is still going after a second.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fuzz/fuzz_input.h"
#include "halden/device/fonts.h"
#include "halden/device/handover.h"
#include "halden/device/keys.h"
#include "halden/device/testing/screen_text.h"
#include "interp/interp.h"
#include "interp/work_budget.h"

namespace {
// Enter, Esc, an arrow, a digit and a letter: enough for INPUT and the key loops.
void queue_keys() {
    const uint32_t keys[] = {'1', 'A', 0x0D, 0x26, 0x1B};
    for (uint32_t code : keys)
        key_push(1, code, 0);
}

// Ends runs that outlive their second in builds without a step budget.
class Watchdog {
public:
    Watchdog()
        : m_thread([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(1), [this] { return m_finished; })) {
                  g_runState = RUN_IDLE;
                  signal_worker();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TestScreen* screen = [] {
        load_fonts(HALDEN_FONT_DIR);
        return new TestScreen;
    }();
    (void)screen;
    std::string path = scratch_file("image.bsc", data, size);
    KeyEvent stale;
    while (key_pop(stale)) {
    }
    queue_keys();
    g_runState = RUN_REQUESTED;
#ifdef QUILLO_STEP_BUDGET
    g_stepBudget = 5000; // a step may draw a whole screen
    interp_run_once(path.c_str());
#else
    {
        Watchdog watchdog;
        interp_run_once(path.c_str());
    }
#endif
    g_runState = RUN_IDLE;
    return 0;
}
