#include "simvm/event_queue.h"

#include "platform/auto_reset_event.h"
#include "platform/key_state.h"
#include "platform/lock.h"
#include "simvm/console.h"
#include "simvm/machine.h"
#include "simvm/parse_decimal.h"
#include "simvm/string_table.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

using milliseconds_t = std::chrono::milliseconds;

Event g_entries[kQueueSize];
int g_read = 0;
int g_write = 0;
Lock g_lock;
AutoResetEvent g_signal;
QueueFeeder g_feeder;
InputWaiter g_inputWaiter;
thread_local bool g_waiting = false;
// Input arriving wakes WaitInput; timer ticks do not.
std::mutex g_inputLock;
std::condition_variable g_inputArrived;
uint64_t g_inputSerial = 0;

uint8_t g_keys[kKeyBufferSize];
uint16_t g_keyRead = 0;
uint16_t g_keyWrite = 0;

int g_pending = -1; // the first half of a double-byte character

// Character codes to the keys service 34 asks about.
struct KeyTable {
    uint8_t keys[123] = {};
    constexpr KeyTable() {
        for (int c : {13, 27, 32, 37, 38, 39, 40})
            keys[c] = uint8_t(c);
        for (int c = '0'; c <= '9'; ++c)
            keys[c] = uint8_t(c);
        for (int c = 'A'; c <= 'Z'; ++c) {
            keys[c] = uint8_t(c);
            keys[c - 'A' + 'a'] = uint8_t(c);
        }
    }
};
constexpr KeyTable kCharacterKeys;

void Write(std::string_view text) {
    ConsoleWrite(text);
}

} // namespace

QueueFeeder SetQueueFeeder(QueueFeeder feeder) {
    return std::exchange(g_feeder, std::move(feeder));
}

WaitingForInput::WaitingForInput() : m_previous(g_waiting) {
    g_waiting = true;
}
WaitingForInput::~WaitingForInput() {
    g_waiting = m_previous;
}

void QueueInit() {
    ScopedLock hold(g_lock);
    g_read = g_write = 0;
}

void QueuePut(uint32_t message, uint32_t wparam, uint32_t lparam) {
    {
        ScopedLock hold(g_lock);
        // A tick while one is still unread adds nothing a reader could tell
        // apart, and a full queue keeps what it holds: unread ticks must not
        // push keys out (a program that waits for input leaves ticks unread),
        // and a write that caught up with the reader would empty the queue.
        bool tick_unread = false;
        if (message == kTimer)
            for (int i = g_read; i != g_write && !tick_unread; i = (i + 1) % kQueueSize)
                tick_unread = g_entries[i].Message == kTimer;
        const int next = (g_write + 1) % kQueueSize;
        if (tick_unread || next == g_read) {
            g_signal.set();
            return;
        }
        g_entries[g_write] = Event{message, wparam, lparam};
        g_write = next;
        g_signal.set();
    }
    if (message == kTimer) return;
    {
        std::lock_guard<std::mutex> hold(g_inputLock);
        ++g_inputSerial;
    }
    g_inputArrived.notify_all();
}

bool QueueGet(Event& event) {
    if (g_feeder && !g_feeder(g_waiting)) return false;
    for (;;) {
        {
            ScopedLock hold(g_lock);
            if (g_read != g_write) {
                event = g_entries[g_read];
                g_read = (g_read + 1) % kQueueSize;
                // The signal is reset under the lock; a put after this sets it again.
                g_signal.reset();
                break;
            }
        }
        g_signal.wait();
    }
    // F2 stays pressed for every later reader.
    if (event.Message == kKeyDown && event.WParam == kKeyF2)
        QueuePut(event.Message, event.WParam, event.LParam);
    return true;
}

void QueueReset() {
    ScopedLock hold(g_lock);
    g_read = g_write = 0;
    g_signal.reset();
}

int QueueInputCount() {
    ScopedLock hold(g_lock);
    int count = 0;
    for (int i = g_read; i != g_write; i = (i + 1) % kQueueSize)
        if (g_entries[i].Message != kTimer) ++count;
    return count;
}

void KeyBufferPut(uint8_t key) {
    uint16_t next = uint16_t((g_keyWrite + 1) % kKeyBufferSize);
    if (next == g_keyRead) return;
    g_keys[next] = key;
    g_keyWrite = next;
}

uint8_t KeyBufferGet() {
    if (g_keyRead == g_keyWrite) return 0;
    g_keyRead = uint16_t((g_keyRead + 1) % kKeyBufferSize);
    return g_keys[g_keyRead];
}

void KeyBufferReset() {
    g_keyRead = g_keyWrite = 0;
    g_pending = -1;
}

int ReadChar() {
    WaitingForInput waiting;
    Event event;
    do {
        if (!QueueGet(event)) return -1;
    } while (event.Message != kCharacter);
    const uint8_t c = uint8_t(event.WParam);
    if (c == 27) {
        Write("\n");
    } else if (c > 128) {
        if (g_pending >= 0) {
            const char pair[2] = {char(g_pending), char(c)};
            g_pending = -1;
            Write(std::string_view(pair, 2));
        } else {
            g_pending = c;
        }
    } else {
        const char one = char(c);
        Write(std::string_view(&one, 1));
    }
    return c;
}

void ReadLine(uint8_t (&buffer)[kLineSize]) {
    int i = 0;
    for (;;) {
        int c = ReadChar();
        if (c == 27) {
            Write(ConsoleText("重新输入:"));
            i = 0;
        } else if (c == 13 || c < 0) {
            buffer[i] = 0;
            return;
        } else if (i < kLineSize - 1) {
            buffer[i++] = uint8_t(c);
        }
        // Bytes past the room are read and dropped until the line ends.
    }
}

void ServiceReadInteger(uint32_t) {
    uint8_t line[kLineSize];
    ReadLine(line);
    int32_t value;
    if (ParseDecimal(line, uint32_t(std::strlen(reinterpret_cast<char*>(line))), value))
        Machine.R[7] = uint32_t(value);
}

void ServiceReadString(uint32_t) {
    uint8_t line[kLineSize];
    ReadLine(line);
    SetString(-int64_t(int32_t(Machine.R[7])), line,
              uint32_t(std::strlen(reinterpret_cast<char*>(line))));
}

void ServiceReadFloat(uint32_t) {
    uint8_t line[kLineSize];
    ReadLine(line);
    const char* text = reinterpret_cast<const char*>(line);
    char* end = nullptr;
    float value = std::strtof(text, &end);
    if (end == text) return;
    std::memcpy(&Machine.R[7], &value, 4);
}

void ServiceKeyHeld(uint32_t) {
    const uint32_t code = Machine.R[7];
    const uint8_t key = code < 123 ? kCharacterKeys.keys[code] : 0;
    Machine.R[7] = key != 0 && key_is_down(key) ? 1 : 0;
}

void ServiceWaitKeyOrClick(uint32_t) {
    WaitingForInput waiting;
    Event event;
    for (;;) {
        if (!QueueGet(event)) return;
        if (event.Message == kKeyUp) {
            Machine.R[7] = event.WParam & 0xFF;
            return;
        }
        if (event.Message == kLeftButtonDown) {
            Machine.R[7] = event.LParam | 0x80000000u;
            return;
        }
    }
}

namespace {
uint8_t NextKey() {
    Event event;
    if (QueueGet(event) && event.Message == kKeyDown) KeyBufferPut(uint8_t(event.WParam));
    return KeyBufferGet();
}
} // namespace

InputWaiter SetInputWaiter(InputWaiter waiter) {
    return std::exchange(g_inputWaiter, std::move(waiter));
}

bool WaitInput(uint32_t milliseconds, bool waits) {
    if (g_inputWaiter) return g_inputWaiter(milliseconds, waits);
    // The deadline on the millisecond clock the program reads its time from, so
    // that a wait up to its next timer tick ends when that tick is due.
    using namespace std::chrono;
    const auto start = duration_cast<milliseconds_t>(steady_clock::now().time_since_epoch());
    const steady_clock::time_point deadline(start + milliseconds_t(milliseconds));
    const bool forever = milliseconds == kWaitForever;
    for (;;) {
        // A feeder that holds keys back ({WAIT:MS}) must not outsleep a deadline:
        // only a wait without one is handed to it as a wait.
        if (g_feeder && !g_feeder(waits && forever)) return false;
        std::unique_lock<std::mutex> hold(g_inputLock);
        const uint64_t seen = g_inputSerial;
        hold.unlock();
        if (QueueInputCount() > 0) return true;
        if (!waits || (!forever && steady_clock::now() >= deadline)) return false;
        // A feeder may still hand a key over later: look again now and then.
        auto until = steady_clock::now() + milliseconds_t(g_feeder ? 5 : 1000);
        if (!forever && deadline < until) until = deadline;
        hold.lock();
        g_inputArrived.wait_until(hold, until, [seen] { return g_inputSerial != seen; });
    }
}

void ServiceWaitInput(uint32_t) {
    Machine.R[7] = WaitInput(Machine.R[7], Machine.R[6] != 0) ? 1 : 0;
}

void ServiceNextKeyString(uint32_t) {
    const uint8_t k = NextKey();
    if (StringRef s = ResolveString(Machine.R[7])) StoreString(s, &k, k ? 1 : 0);
}

void ServiceNextKey(uint32_t) {
    Machine.R[7] = NextKey();
}
