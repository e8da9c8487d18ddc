// The two service instructions: group A returns a value that the instruction
// stores, group B delivers its results in registers, strings or on the screen.
// Arguments come from the registers: a = R7, b = R6, c = R5, d = R4.
#pragma once

#include "machine_code/services.h"

#include <cstdint>

uint32_t ServiceA(uint32_t number);
void ServiceB(uint32_t number, uint32_t argument);

// What service 27 does with its milliseconds: the thread sleeps, unless a run
// that must never wait for real (a fuzzer) installs its own handler. nullptr
// puts the sleep back; returns the previous handler.
using PauseHandler = void (*)(uint32_t milliseconds);
PauseHandler SetPauseHandler(PauseHandler handler);

// Where service A 15 reads its milliseconds: the tick count, unless a run on
// counted time installs its own clock. nullptr puts the tick count back;
// returns the previous source.
using TickSource = uint32_t (*)();
TickSource SetTickSource(TickSource source);

// The error hook: codes 102-110 from group A, 202 from group B. It changes
// nothing in the machine; an observer may be installed to watch it.
using ServiceErrorObserver = void (*)(int32_t code);
ServiceErrorObserver SetServiceErrorObserver(ServiceErrorObserver observer);
void ReportServiceError(int32_t code);
