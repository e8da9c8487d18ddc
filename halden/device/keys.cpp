/*
 * Holds the pressed keys in a locked queue. read_key takes the oldest key and translates its
 * virtual-key code through a table; with no key it reports a waiting timer tick, and otherwise
 * sleeps on the wake-up event. The caps-lock query and the key-wait observer are hooks installed
 * from outside.
 */
#include "halden/device/keys.h"

#include "halden/device/handover.h"
#include "halden/device/program_timer.h"

std::deque<KeyEvent> g_keyQueue;
Lock g_keyLock;

namespace {
std::atomic<CapsLockQuery> g_capsLockQuery{nullptr};

struct KeyTranslation {
    uint8_t virtual_key;
    uint8_t kind;
    uint16_t code;
};

// Virtual keys with a fixed meaning; any code not listed passes on as a character of its own
// number.
const KeyTranslation g_keyTable[] = {
    {VK_DELETE, KEY_FUNCTION, FKEY_DELETE}, {VK_UP, KEY_FUNCTION, FKEY_UP},
    {VK_ESC, KEY_FUNCTION, FKEY_ESC},       {VK_SHIFT_KEY, KEY_FUNCTION, FKEY_SHIFT},
    {VK_PAD_POINT, KEY_CHARACTER, 0x2E},    {VK_PLUS, KEY_CHARACTER, 0x2B},
    {VK_MINUS, KEY_CHARACTER, 0x2D},        {VK_LEFT, KEY_FUNCTION, FKEY_LEFT},
    {VK_DOWN, KEY_FUNCTION, FKEY_DOWN},     {VK_PAGE_UP, KEY_FUNCTION, FKEY_PAGE_UP},
    {VK_SPACE, KEY_CHARACTER, 0x20},        {VK_PAGE_DOWN, KEY_FUNCTION, FKEY_PAGE_DOWN},
    {VK_RIGHT, KEY_FUNCTION, FKEY_RIGHT},   {VK_ENTER, KEY_FUNCTION, FKEY_ENTER},
};

DeviceKey translate(uint8_t code, bool caps_on) {
    for (const KeyTranslation& row : g_keyTable)
        if (row.virtual_key == code) return {row.kind, row.code};
    // Letter keys arrive as upper-case codes; with Caps Lock off they are moved up by 0x20, so
    // 0x41 'A' becomes 0x61 'a'.
    if (code >= 'A' && code <= 'Z' && !caps_on) return {KEY_CHARACTER, uint16_t(code + 0x20)};
    return {KEY_CHARACTER, code};
}
} // namespace

void key_push(uint32_t kind, uint32_t code, uint32_t caps) {
    ScopedLock hold(g_keyLock);
    g_keyQueue.push_back({kind, code, caps});
}

int key_count() {
    ScopedLock hold(g_keyLock);
    return int(g_keyQueue.size());
}

bool key_pop(KeyEvent& out) {
    ScopedLock hold(g_keyLock);
    if (g_keyQueue.empty()) return false;
    out = g_keyQueue.front();
    g_keyQueue.pop_front();
    return true;
}

uint8_t key_pop_code() {
    KeyEvent event;
    return key_pop(event) ? uint8_t(event.code) : 0xFF;
}

bool read_key(DeviceKey& out) {
    KeyEvent event;
    if (key_pop(event)) {
        CapsLockQuery query = g_capsLockQuery.load();
        bool caps_on = query ? query() : (event.caps & 1) != 0;
        out = translate(uint8_t(event.code), caps_on);
        return true;
    }
    // Queued keys come first, so a tick is reported only once the queue is empty; reading it
    // clears g_timerFired for the next tick.
    if (g_timerFired.load() == 1) {
        out = {KEY_TIMER, TIMER_TICK_CODE};
        g_timerFired = 0;
        return true;
    }
    wait_signal();
    return false;
}

bool key_accept(const DeviceKey&) {
    return true;
}

CapsLockQuery set_caps_lock_query(CapsLockQuery query) {
    return g_capsLockQuery.exchange(query);
}

namespace {
KeyWaitObserver g_keyWaitObserver;
} // namespace

KeyWaitObserver set_key_wait_observer(KeyWaitObserver observer) {
    // After the swap the parameter holds the previous observer, which is returned.
    std::swap(g_keyWaitObserver, observer);
    return observer;
}

void key_wait_started() {
    if (g_keyWaitObserver) g_keyWaitObserver();
}
