// The queue of PC keys pressed while a program runs, and their translation into
// the device keys the interpreter reads.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/lock.h"

// kind is always 1 (a key press); code is the virtual-key code; bit 0 of caps is
// set when Caps Lock was on at the time of the press.
struct KeyEvent {
    uint32_t kind;
    uint32_t code;
    uint32_t caps;
};

constexpr uint8_t KEY_CHARACTER = 2; // code is the character
constexpr uint8_t KEY_FUNCTION = 5;  // code from the function-key table
constexpr uint8_t KEY_TIMER = 19;    // with code 135: a program timer tick
constexpr uint16_t TIMER_TICK_CODE = 135;

// Function-key codes.
constexpr uint16_t FKEY_PAGE_UP = 0x20;
constexpr uint16_t FKEY_PAGE_DOWN = 0x21;
constexpr uint16_t FKEY_UP = 0x22;
constexpr uint16_t FKEY_DOWN = 0x23;
constexpr uint16_t FKEY_LEFT = 0x24;
constexpr uint16_t FKEY_RIGHT = 0x25;
constexpr uint16_t FKEY_ENTER = 0x27;
constexpr uint16_t FKEY_ESC = 0x28;
constexpr uint16_t FKEY_DELETE = 0x31;
constexpr uint16_t FKEY_SHIFT = 0x34;

struct DeviceKey {
    uint8_t kind;
    uint16_t code;
};

// Virtual-key codes of the keys the translation knows.
constexpr uint32_t VK_ENTER = 0x0D;
constexpr uint32_t VK_SHIFT_KEY = 0x10;
constexpr uint32_t VK_ESC = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PAGE_UP = 0x21;
constexpr uint32_t VK_PAGE_DOWN = 0x22;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_PAD_POINT = 0x6E;
constexpr uint32_t VK_PLUS = 0xBB;
constexpr uint32_t VK_MINUS = 0xBD;

extern std::deque<KeyEvent> g_keyQueue; // first in, first out
extern Lock g_keyLock;                  // guards g_keyQueue

void key_push(uint32_t kind, uint32_t code, uint32_t caps);
int key_count();
bool key_pop(KeyEvent& out);
// The low byte of the oldest key's code, or 0xFF when none was queued.
uint8_t key_pop_code();
// The oldest key translated; else a waiting timer tick; else waits for a signal
// and returns false, after which the caller re-checks g_runState and asks again.
bool read_key(DeviceKey& out);
bool key_accept(const DeviceKey& key);

// How read_key learns whether Caps Lock is on at the moment of reading: the
// dialog installs a query of the keyboard; without one, the state recorded with
// the key being read counts. Returns the previous query.
using CapsLockQuery = bool (*)();
CapsLockQuery set_caps_lock_query(CapsLockQuery query);

// Called on the interpreter thread each time the program starts to wait for a
// key, before it reads one; headless runs take a picture of the screen there.
// Install it while no program runs. Returns the previous observer.
using KeyWaitObserver = std::function<void()>;
KeyWaitObserver set_key_wait_observer(KeyWaitObserver observer);
void key_wait_started();
