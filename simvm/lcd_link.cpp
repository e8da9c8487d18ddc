#include "simvm/lcd_link.h"

#include <unistd.h>

#include "platform/message_box.h"
#include "platform/owner_process.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/shared_memory.h"
#include "platform/sleep_time.h"
#include "simvm/drawing_limits.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

ScreenRecord Screen;

namespace {

std::unique_ptr<DrawingContext> g_context;
SharedMemory g_frame;
FrameSink g_frameSink;
bool g_lcdLookedUp = false;
std::atomic<bool> g_soundStarted{false};
std::mutex g_lcdLock; // guards Screen.LcdWindow and its look-up

// A companion started a moment ago needs time to open its window; we look until
// it has, or has ended, or this long has passed.
constexpr int kCompanionStartMs = 10000;

// Looks take time of their own (up to the bus's time-out when a window does
// not answer), so the waits go by the clock, not by counting looks.
bool BeforeDeadline(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::steady_clock::now() < deadline;
}

std::chrono::steady_clock::time_point CompanionDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(kCompanionStartMs);
}

WindowRef WaitForWindow(pid_t child, const char* windowClass, const char* title) {
    for (auto deadline = CompanionDeadline(); BeforeDeadline(deadline);) {
        WindowRef ref = find_window(windowClass, title);
        if (ref.valid()) return ref;
        if (!process_running(child)) return find_window(windowClass, title);
        sleep_milliseconds(10);
    }
    return find_window(windowClass, title);
}

// A companion whose simulator has died ends by itself; until it has, it is not
// taken over. One that does not answer is gone already.
bool Orphaned(const WindowRef& ref) {
    int64_t answer = 0;
    return !ref.send(WindowMessage{kOwnerQueryMessage, 0, 0, {}}, &answer) ||
           answer == kOwnerGoneAnswer;
}

void WaitUntilGone(const char* windowClass, const char* title) {
    for (auto deadline = CompanionDeadline(); BeforeDeadline(deadline);) {
        if (!find_window(windowClass, title).valid()) return;
        sleep_milliseconds(10);
    }
}

// Finds the window, starting the program (path and arguments) when it is missing.
WindowRef FindOrStart(const char* windowClass, const char* title, const std::string& program,
                      const std::vector<std::string>& arguments) {
    WindowRef ref = find_window(windowClass, title);
    if (ref.valid() && !Orphaned(ref)) return ref;
    if (ref.valid()) {
        ref = WindowRef();
        WaitUntilGone(windowClass, title);
    }
    pid_t child = 0;
    if (!start_process(program, arguments, &child)) return ref;
    return WaitForWindow(child, windowClass, title);
}

// Steps 2-4 of the start: the screen bitmap and its context, the shared frame.
bool CreateScreen() {
    g_context.reset();
    Screen.Context = nullptr;
    Screen.Bitmap = nullptr;
    Screen.FrameSize = 0;
    const int32_t w = Screen.Width, h = Screen.Height;
    if (w <= 0 || h <= 0 || !PixelsAllowed(w, h)) return false;
    auto context = std::make_unique<DrawingContext>();
    try {
        context->Bitmap.resize(w, h, pixel_of(0x000000));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (context->Bitmap.empty()) return false;
    Screen.FrameSize = w * 4 * h;
    g_context = std::move(context);
    Screen.Context = g_context.get();
    Screen.Bitmap = &g_context->Bitmap;
    if (g_frameSink) return true;
    if (!g_frame.create(kSharedFrameName, size_t(Screen.FrameSize))) {
        const int error = errno;
        std::fprintf(stderr, "simvm: cannot reserve the shared frame of %d bytes: %s\n",
                     Screen.FrameSize, std::strerror(error));
        return false;
    }
    Screen.FrameView = g_frame.data();
    return true;
}

std::string ExecutableRelative(const char* path) {
    return join_path(executable_directory(), native_path(path));
}

} // namespace

LcdSettings ReadLcdSettings() {
    const std::string ini = native_path("..\\Sim.ini");
    LcdSettings s;
    s.Width = int32_t(profile_get_int(ini, "LCD", "width", s.Width));
    s.Height = int32_t(profile_get_int(ini, "LCD", "height", s.Height));
    s.BitsPerPixel = int32_t(profile_get_int(ini, "LCD", "bitperpixel", s.BitsPerPixel));
    return s;
}

std::array<uint8_t, kScreenRecordSize> ScreenRecordBytes() {
    std::array<uint8_t, kScreenRecordSize> bytes{};
    const int32_t words[4] = {Screen.Width, Screen.Height, Screen.BitsPerPixel, Screen.FrameSize};
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

FrameSink SetFrameSink(FrameSink sink) {
    return std::exchange(g_frameSink, std::move(sink));
}

bool StartSoundCompanion() {
    if (g_frameSink) return true;
    g_soundStarted =
        FindOrStart(kSoundClass, kSoundTitle, ExecutableRelative("..\\Snd\\Snd"), {}).valid();
    return g_soundStarted;
}

bool LcdVctInit() {
    LcdSettings settings = ReadLcdSettings();
    Screen.Width = settings.Width;
    Screen.Height = settings.Height;
    Screen.BitsPerPixel = settings.BitsPerPixel;
    g_lcdLookedUp = false;
    if (!CreateScreen()) return false;
    if (!g_frameSink) {
        Screen.LcdWindow =
            FindOrStart(kLcdClass, kLcdTitle, ExecutableRelative("..\\Lcd\\Lcd"),
                        {std::to_string(Screen.Width), std::to_string(Screen.Height)});
        if (!Screen.LcdWindow.valid()) return false;
        g_lcdLookedUp = true;
    }
    PushFrame();
    return true;
}

void LcdVctRelease() {
    if (Screen.FrameView) {
        if (!g_frame.close()) show_message_box("Can not unmap view of file!");
        Screen.FrameView = nullptr;
    }
    g_context.reset();
    Screen.Context = nullptr;
    Screen.Bitmap = nullptr;
}

bool LcdReconfigure(int32_t width, int32_t height, int32_t bitsPerPixel) {
    LcdVctRelease();
    Screen.Width = width;
    Screen.Height = height;
    Screen.BitsPerPixel = bitsPerPixel;
    if (!CreateScreen()) return false;
    if (g_frameSink) return true;
    // Relative to the current directory, as the simulator has always done here;
    // an installed simulator runs in the user's copy of its folder, which holds
    // no companions: they stay beside the program.
    std::string program = native_path("..\\Lcd\\Lcd");
    if (access(program.c_str(), X_OK) != 0) program = ExecutableRelative("..\\Lcd\\Lcd");
    WindowRef lcd =
        FindOrStart(kLcdClass, kLcdTitle, program, {std::to_string(width), std::to_string(height)});
    {
        std::lock_guard<std::mutex> hold(g_lcdLock);
        Screen.LcdWindow = lcd;
        g_lcdLookedUp = true;
    }
    if (!lcd.valid()) return false;
    auto record = ScreenRecordBytes();
    lcd.send(WindowMessage{kCopyDataMessage, 0, kScreenRecordTag,
                           std::vector<uint8_t>(record.begin(), record.end())});
    return true;
}

void PushFrame() {
    if (!Screen.Bitmap) return;
    if (g_frameSink) {
        g_frameSink(*Screen.Bitmap);
        return;
    }
    if (!Screen.FrameView) return;
    std::memcpy(Screen.FrameView, Screen.Bitmap->data(), size_t(Screen.FrameSize));
    SendToLcd(kFrameReadyMessage, 0, 0);
}

bool SendToLcd(uint32_t message, uint32_t wparam, uint32_t lparam) {
    // Without companions there is nobody to tell, least of all a user's own LCD.
    if (g_frameSink) return false;
    WindowRef lcd;
    {
        // The machine thread pushes frames while the window thread may close.
        std::lock_guard<std::mutex> hold(g_lcdLock);
        if (!g_lcdLookedUp) {
            Screen.LcdWindow = find_window(kLcdClass, kLcdTitle);
            g_lcdLookedUp = true;
        }
        lcd = Screen.LcdWindow;
    }
    if (!lcd.valid()) return false;
    lcd.send(WindowMessage{message, wparam, lparam, {}});
    return true;
}

bool SendToSound(uint32_t message, uint32_t wparam, uint32_t lparam) {
    if (g_frameSink) return false;
    WindowRef sound = find_window(kSoundClass, kSoundTitle);
    return sound.valid() && sound.send(WindowMessage{message, wparam, lparam, {}});
}

void CloseCompanions() {
    if (g_frameSink) return;
    WindowRef lcd;
    {
        std::lock_guard<std::mutex> hold(g_lcdLock);
        if (g_lcdLookedUp) lcd = Screen.LcdWindow;
    }
    if (lcd.valid()) lcd.send(WindowMessage{kCloseMessage, 0, 0, {}});
    if (g_soundStarted) SendToSound(kCloseMessage, 0, 0);
}
