// The "Sim" window of class "SimClass": never shown, it receives the key, mouse
// and character messages the LCD companion sends, the ticks of timer 1 and the
// close message, and hands them to the event queue.
#pragma once

#include "platform/window_bus.h"

#include <cstdint>

constexpr char kSimClass[] = "SimClass";
constexpr char kSimTitle[] = "Sim";
constexpr uint32_t kCreateMessage = 1;
constexpr int kTickPeriodMs = 25;

// Opens the window (reachable by other processes, or, with reachable false,
// only from inside: headless runs) and handles its creation message, which
// starts the machine thread with the body given. False when it cannot be opened
// or the thread cannot start.
bool CreateSimWindow(void (*machineThread)(), bool reachable = true);
int64_t SimWindowProc(const WindowMessage& message);
// The message loop, until the window has handled its close message.
void RunSimWindow();
void CloseSimWindow(); // posts the close message
void StartTick();
void StopTick();
WindowEndpoint& SimWindow();
