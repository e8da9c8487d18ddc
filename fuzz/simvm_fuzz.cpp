// Device programs of any bytes through simvm's loader and machine: each input is
// loaded as a program file and run for a bounded number of instructions, with no
// window, no companions and nothing that waits for real (a pause passes at once,
// a wait for input that has no input ends the program).
#include "fuzz/fuzz_input.h"
#include "platform/byte_file.h"
#include "platform/message_box.h"
#include "simvm/console.h"
#include "simvm/event_queue.h"
#include "simvm/lcd_link.h"
#include "simvm/machine.h"
#include "simvm/machine_loop.h"
#include "simvm/machine_state.h"
#include "simvm/mem_vct.h"
#include "simvm/program_file.h"
#include "simvm/quillo_folder.h"
#include "simvm/services.h"

#include <filesystem>
#include <vector>

namespace {

// Enough for loops, strings and drawing to do real work, few enough that a
// quadratic program (a string table grown every tenth instruction) stays quick.
constexpr uint64_t kSteps = 20000;
constexpr int64_t kLargestScreen = 1024 * 1024;

// A library of one 2 × 2 picture with a magenta pixel, so that programs find
// something to load: the count, one offset, a directory entry, then the
// picture's length and its bitmap file.
std::vector<uint8_t> SmallLibrary() {
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    put(1, 4);
    put(40, 4);
    out.resize(40, 0);
    put(70, 4);
    out.push_back('B');
    out.push_back('M');
    put(70, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(2, 4);
    put(2, 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    for (uint32_t row : {0u, 1u}) {
        put(row ? 0x0000FF : 0xFF00FF, 3);
        put(row ? 0xFFFFFF : 0x00FF00, 3);
        put(0, 2); // rows are padded to 4 bytes
    }
    return out;
}

void Prepare(const std::string& folder) {
    set_message_box_sink([](const std::string&, const std::string&) {});
    SetConsoleSink([](std::string_view) {});
    SetFrameSink([](const PixelBuffer&) {});
    SetPauseHandler([](uint32_t) {});
    SetQueueFeeder([](bool waiting) {
        if (QueueInputCount() > 0 || !waiting) return QueueInputCount() > 0;
        Machine.Halt = 1;
        return false;
    });
    MemVctInit();
    QueueInit();
    LcdVctInit();
    ConsoleSetup(0, 0, 320, 240, nullptr);
    // Files and libraries the programs name stay in a folder of this run.
    std::filesystem::create_directories(folder);
    SetQuilloFolder(folder + "/");
    const std::vector<uint8_t> library = SmallLibrary();
    write_whole_file(folder + "/pics.rlb", library.data(), library.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = scratch_file("program.bin", data, size);
    static const bool prepared =
        (Prepare(std::filesystem::path(path).parent_path().string() + "/quillo"), true);
    (void)prepared;
    // One instruction at a time, so that a program that has made the screen far
    // larger than any device's is stopped before it makes ten surfaces that size.
    if (LoadProgram(path)) {
        for (uint64_t n = 0; n < kSteps && !Machine.Halt; ++n)
            if (StepMachine(1) == 0 || int64_t(Screen.Width) * Screen.Height > kLargestScreen)
                break;
    }
    ResetMachineState();
    // A program may have changed the screen; the next one starts on the screen
    // a start sets up.
    if (Screen.Width != 320 || Screen.Height != 240) ConsoleSetup(0, 0, 320, 240, nullptr);
    return 0;
}
