#include "simvm/headless.h"

#include "machine_code/program_lines.h"
#include "platform/byte_file.h"
#include "platform/gb2312.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/png_file.h"
#include "platform/replacing_file.h"
#include "platform/sleep_time.h"
#include "platform/worker_thread.h"
#include "simvm/console.h"
#include "simvm/counted_time.h"
#include "simvm/event_queue.h"
#include "simvm/key_script.h"
#include "simvm/lcd_link.h"
#include "simvm/machine.h"
#include "simvm/machine_loop.h"
#include "simvm/mem_vct.h"
#include "simvm/program_end.h"
#include "simvm/quillo_folder.h"
#include "simvm/sim_main.h"
#include "simvm/sim_window.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <unistd.h>

namespace {

// GB2312 console text as UTF-8 lines: the device's "\r\n" and lone "\r" line
// ends become "\n".
class StdoutConsole {
public:
    void Write(std::string_view text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                if (i + 1 < text.size() && text[i + 1] == '\n') continue;
                out += '\n';
            } else {
                out += text[i];
            }
        }
        if (out.empty()) return;
        std::string utf8 = gb2312_to_utf8_lossy(out);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        m_atLineStart = utf8.back() == '\n';
    }
    void Finish() {
        if (!m_atLineStart) std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    bool m_atLineStart = true;
};

StdoutConsole g_stdoutConsole;

std::mutex g_frameLock; // the machine thread pushes, a time-out may read
PixelBuffer g_lastFrame;

bool WriteScreen(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_frameLock);
    if (g_lastFrame.empty()) return false;
    const int w = g_lastFrame.width(), h = g_lastFrame.height();
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = g_lastFrame.row(y)[x];
            uint8_t* out = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
        }
    PngImage image{uint32_t(w), uint32_t(h), 3, std::move(rgb)};
    return write_png_file(path, image);
}

// The run's exit status, and its reason on standard error: halden's end code
// and end text, the text after "第N行:" when the program's line table names the
// place; a machine fault; keys used up.
int ReportEnd(const std::string& program) {
    if (SimRun.Status == kExitNoKeyLeft) {
        std::fprintf(stderr, "simvm: keys ran out while the program waited for a key\n");
        return kExitNoKeyLeft;
    }
    if (SimRun.Status != 0) return SimRun.Status;
    if (SimRun.Fault != MachineFault::None) {
        std::fprintf(stderr, "simvm: machine fault at 0x%06X: %s\n", unsigned(SimRun.FaultOffset),
                     MachineFaultText(SimRun.Fault));
        return kExitMachineFault;
    }
    const ProgramEndRecord end = ProgramEnd();
    if (!end.Told) return 0;
    if (!end.Text.empty()) {
        std::vector<uint8_t> bytes;
        ProgramLines lines;
        int line = 0;
        if (end.Site != 0 && read_whole_file(program, bytes) &&
            LoadProgramLines(program, bytes, lines))
            line = LineOfAddress(lines, end.Site);
        std::string text = gb2312_to_utf8_lossy(end.Text);
        if (line > 0) text = "第" + std::to_string(line) + "行:" + text;
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    return end.Code;
}

} // namespace

void InstallStdoutConsole() {
    SetConsoleSink([](std::string_view text) {
        g_stdoutConsole.Write(text);
        std::fflush(stdout);
    });
}

void FinishStdoutConsole() {
    g_stdoutConsole.Finish();
}

int RunHeadless(const HeadlessOptions& options) {
    std::vector<ScriptKey> keys;
    std::string error;
    if (!ParseKeyScript(options.Keys, keys, error)) {
        std::fprintf(stderr, "simvm: %s\n", error.c_str());
        return 2;
    }
    if (!MemVctInit()) {
        show_message_box("MEM VCT initialize error!");
        return 1;
    }
    StdoutConsole& console = g_stdoutConsole;
    // Keys used up: the run was stopped, and simvm's end message, which says the
    // program ended, is left out.
    ConsoleSink previousConsole = SetConsoleSink([](std::string_view text) {
        if (SimRun.Status != kExitNoKeyLeft) g_stdoutConsole.Write(text);
    });
    FrameSink previousFrames = SetFrameSink([](const PixelBuffer& frame) {
        if (SimRun.Ended) return;
        std::lock_guard<std::mutex> hold(g_frameLock);
        // Without the memory for the copy there is no last frame to save; the
        // program goes on all the same.
        try {
            g_lastFrame = frame;
        } catch (const std::bad_alloc&) {
            g_lastFrame = PixelBuffer();
        }
    });
    // The program's own folder stands for the simulator's program folder.
    std::filesystem::path folder = std::filesystem::absolute(options.Program).parent_path();
    SetQuilloFolder(folder.string() + "/");

    // One scripted key whenever no input is waiting; a program that waits for a
    // key after the last one has been taken ends the run. {WAIT:MS} holds the
    // keys after it back: a waiting program sleeps until then, a polling one
    // finds nothing.
    size_t next = 0;
    uint32_t heldUntil = 0;
    bool holding = false;
    QueueFeeder previousFeeder = SetQueueFeeder([&](bool waiting) {
        if (QueueInputCount() > 0) return true;
        while (next < keys.size() && keys[next].WaitMs > 0) {
            if (!holding) heldUntil = tick_count_milliseconds() + keys[next].WaitMs;
            holding = true;
            const int32_t left = int32_t(heldUntil - tick_count_milliseconds());
            if (left > 0 && !waiting) return true;
            if (left > 0) sleep_milliseconds(uint32_t(left));
            holding = false;
            ++next;
        }
        if (next < keys.size()) {
            for (const WindowMessage& message : keys[next].Messages)
                SimWindowProc(message);
            ++next;
            return true;
        }
        if (!waiting) return true;
        SimRun.Status = kExitNoKeyLeft;
        Machine.Halt = 1;
        return false;
    });

    // A script with {TICKS:N} runs on counted time, in place of the feeder above.
    const bool counted = CountsTicks(keys);
    if (counted) BeginCountedTime(keys);
    ResetProgramEnd();
    SimRun.ProgramPath = options.Program;
    SimRun.WaitAtEnd = false;
    LcdVctInit();
    QueueInit();
    if (options.Timeout > 0) {
        const int ms = int(options.Timeout * 1000);
        const std::string screen = options.Screen;
        start_worker_thread([ms, screen] {
            sleep_milliseconds(uint32_t(ms));
            if (!screen.empty()) WriteScreen(screen);
            std::fflush(stdout);
            std::fprintf(stderr, "simvm: time-out\n");
            _exit(124);
        });
    }
    if (!CreateSimWindow(RunMachineThread, false)) {
        std::fprintf(stderr, "simvm: the machine thread did not start\n");
        return 1;
    }
    RunSimWindow();
    console.Finish();
    if (!options.Screen.empty() && !WriteScreen(options.Screen))
        std::fprintf(stderr, "simvm: cannot write %s%s\n", options.Screen.c_str(),
                     leads_to_no_plain_file(options.Screen) ? ": not a plain file" : "");
    if (counted) EndCountedTime();
    SetQueueFeeder(std::move(previousFeeder));
    SetFrameSink(std::move(previousFrames));
    SetConsoleSink(std::move(previousConsole));
    LcdVctRelease();
    MemVctRelease();
    return ReportEnd(options.Program);
}
