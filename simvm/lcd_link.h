// The LCD link ("LCD VCT"): the screen bitmap, the shared frame "共享内存" that
// the LCD companion shows, the messages to the LCD and sound companions, and the
// [LCD] section of "..\Sim.ini".
#pragma once

#include "platform/window_bus.h"
#include "raster/text_run.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ConsoleFont;

// What a drawing service draws with: the bitmap, the selected font, the text
// colours and the background mode. A fresh context has black text on white,
// opaque, and no font.
struct DrawingContext {
    PixelBuffer Bitmap;
    std::shared_ptr<ConsoleFont> Font;
    TextColours Colours;
};

struct ScreenRecord {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    int32_t FrameSize = 0;
    DrawingContext* Context = nullptr;
    PixelBuffer* Bitmap = nullptr; // the context's bitmap
    WindowRef LcdWindow;
    uint8_t* FrameView = nullptr;
};
extern ScreenRecord Screen;

constexpr uint32_t kFrameReadyMessage = 1126;
constexpr uint32_t kCopyDataMessage = 74;
constexpr uint32_t kCloseMessage = 16;
constexpr uint32_t kScreenRecordTag = 1;
constexpr size_t kScreenRecordSize = 32;
constexpr char kSharedFrameName[] = "共享内存";
constexpr char kLcdClass[] = "LcdClass";
constexpr char kLcdTitle[] = "YelmLcd";
constexpr char kSoundClass[] = "SndClass";
constexpr char kSoundTitle[] = "YelmSnd";

struct LcdSettings {
    int32_t Width = 320;
    int32_t Height = 240;
    int32_t BitsPerPixel = 32;
};
// [LCD] of "..\Sim.ini"; a missing file or key gives the default.
LcdSettings ReadLcdSettings();

// The screen record as the companion receives it: width, height, bits per pixel
// and frame size as little-endian words, then 16 bytes of handles that mean
// nothing in another process (zero).
std::array<uint8_t, kScreenRecordSize> ScreenRecordBytes();

bool StartSoundCompanion();
bool LcdVctInit();
void LcdVctRelease();
bool LcdReconfigure(int32_t width, int32_t height, int32_t bitsPerPixel);
void PushFrame();
bool SendToLcd(uint32_t message, uint32_t wparam, uint32_t lparam);
bool SendToSound(uint32_t message, uint32_t wparam, uint32_t lparam);
// Ended from outside (a signal): the companions this simulator started or took
// over are told to close; none is looked for anew, so another simulator's stay.
void CloseCompanions();

// Without companions (headless runs, tests): an installed frame sink receives
// every pushed frame instead, and no shared frame or companion is used.
using FrameSink = std::function<void(const PixelBuffer& frame)>;
FrameSink SetFrameSink(FrameSink sink);
