// The event queue ("MSG VCT") between the window thread, which puts the key,
// mouse, character and timer messages of the "Sim" window in, and the machine
// thread, which takes them out; the key buffer; reading characters and lines;
// the input services of group B.
#pragma once

#include <cstdint>
#include <functional>

constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kCharacter = 258;
constexpr uint32_t kTimer = 275;
constexpr uint32_t kLeftButtonDown = 513;
constexpr uint32_t kLeftButtonUp = 514;
constexpr uint32_t kLeftButtonDoubleClick = 515;
constexpr uint32_t kImeCharacter = 1128; // a byte typed, as the LCD companion sends it
constexpr uint32_t kKeyF2 = 0x71;

struct Event {
    uint32_t Message = 0;
    uint32_t WParam = 0;
    uint32_t LParam = 0;
};

constexpr int kQueueSize = 100;
constexpr int kKeyBufferSize = 500;
constexpr int kLineSize = 256;

void QueueInit();
void QueuePut(uint32_t message, uint32_t wparam, uint32_t lparam);
// Blocks until an event is there; false when the wait fails (the run is being
// abandoned), with the event untouched.
bool QueueGet(Event& event);
void QueueReset();
// Unread events other than timer ticks.
int QueueInputCount();

void KeyBufferPut(uint8_t key);
uint8_t KeyBufferGet();
void KeyBufferReset();

// The next character typed; -1 when the queue fails.
int ReadChar();
// A line up to Enter, zero-terminated; at most kLineSize - 1 bytes are kept,
// the rest of a longer line is read and dropped. Escape starts the line over.
void ReadLine(uint8_t (&buffer)[kLineSize]);

// Called by QueueGet on the machine thread before it takes an event; waiting
// tells whether the caller waits for a key or a click (rather than polling).
// The feeder may put events; returning false makes QueueGet fail. Headless runs
// feed their scripted keys this way.
using QueueFeeder = std::function<bool(bool waiting)>;
QueueFeeder SetQueueFeeder(QueueFeeder feeder);
// Marks the current thread's QueueGet calls as waiting for input.
class WaitingForInput {
public:
    WaitingForInput();
    ~WaitingForInput();
    WaitingForInput(const WaitingForInput&) = delete;
    WaitingForInput& operator=(const WaitingForInput&) = delete;

private:
    bool m_previous;
};

// Waits until input (an event other than a timer tick) is queued or
// `milliseconds` have passed on the millisecond clock (kWaitForever: no limit);
// true when input is queued. With `waits` false it only looks, at once. The
// feeder is asked first, as QueueGet asks it.
constexpr uint32_t kWaitForever = 0xFFFFFFFF;
bool WaitInput(uint32_t milliseconds, bool waits);
// A run on counted time puts its own wait in place of WaitInput's: the script
// takes its steps there. nullptr puts the clock's back; returns the previous.
using InputWaiter = std::function<bool(uint32_t milliseconds, bool waits)>;
InputWaiter SetInputWaiter(InputWaiter waiter);

void ServiceReadInteger(uint32_t);    // 10
void ServiceReadString(uint32_t);     // 11
void ServiceReadFloat(uint32_t);      // 12
void ServiceKeyHeld(uint32_t);        // 34
void ServiceWaitKeyOrClick(uint32_t); // 39
void ServiceNextKeyString(uint32_t);  // 45
void ServiceNextKey(uint32_t);        // 46
void ServiceWaitInput(uint32_t);      // 28: R7 milliseconds, R6 0 only looks; R7 <- 1 input
