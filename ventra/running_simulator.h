// A simulator that still runs an earlier build: the new program can run only
// once it is gone, since there is one simulator window per user. It is closed
// the way its LCD window closes it, with the close message on the window bus.
#pragma once

#include <functional>

// The simulator's hidden window and its companions' windows, and the message
// that closes each (simvm and its companions name them so).
inline constexpr char SIMULATOR_WINDOW_CLASS[] = "SimClass";
inline constexpr char SIMULATOR_WINDOW_TITLE[] = "Sim";
inline constexpr char LCD_WINDOW_CLASS[] = "LcdClass";
inline constexpr char LCD_WINDOW_TITLE[] = "YelmLcd";
inline constexpr char SOUND_WINDOW_CLASS[] = "SndClass";
inline constexpr char SOUND_WINDOW_TITLE[] = "YelmSnd";
inline constexpr unsigned CLOSE_MESSAGE = 16;

inline constexpr int SIMULATOR_CLOSE_MS = 5000;

enum class SimulatorClose {
    none_running, // no simulator window
    closed,       // it and its companions' windows are gone
    still_running // its window outlived the limit
};

// Asks a running simulator to close and waits, at most limit_ms, for its window
// to go, then a little for its companions' windows, which it closes on its way
// out (a new simulator would otherwise find them and show on a window that is
// about to go). waiting is called now and then.
SimulatorClose close_running_simulator(int limit_ms, const std::function<void()>& waiting);
