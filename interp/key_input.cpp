// INPUT and PAUSE: the instructions that wait for keys.
#include "halden/device/handover.h"
#include "halden/device/screen_primitives.h"
#include "interp/handlers.h"
#include "interp/operands.h"
#include "interp/text_screen.h"
#include "interp/work_budget.h"

bool wait_key(DeviceKey& key) {
    key_wait_started();
    for (;;) {
        if (g_runState.load() == RUN_IDLE) return false;
        if (!g_mayWait && key_count() == 0) {
            g_runState = RUN_IDLE; // the scripted keys are used up: end as Stop would
            return false;
        }
        if (read_key(key) && key_accept(key)) return true;
    }
}

namespace {
// Reads typed text into g_work until Enter. False when the run ends: Stop, or a
// function key INPUT does not take (code 30). Text is kept from the start of
// g_work whatever the cursor column, and at most a string slot's worth of it.
bool type_line() {
    size_t typed = 0;
    g_work[0] = 0;
    for (;;) {
        DeviceKey key;
        if (!wait_key(key)) return false;
        uint8_t x = uint8_t(8 * g_cursorCol);
        uint8_t y = uint8_t(16 * g_cursorRow);
        if (key.kind == KEY_CHARACTER) {
            if (typed == size_t(MAX_STRING_TEXT)) continue;
            g_work[typed++] = char(key.code);
            g_work[typed] = 0;
            scr_char8(x, y, uint8_t(key.code));
            ++g_cursorCol;
        } else if (key.kind == KEY_FUNCTION) {
            if (key.code == FKEY_ENTER) return true;
            if (key.code != FKEY_LEFT && key.code != FKEY_DELETE) {
                g_status = STATUS_KEY_ENDED;
                return false;
            }
            if (typed == 0) continue;
            g_work[--typed] = 0;
            --g_cursorCol;
            scr_char8(uint8_t(x - 8), y, ' ');
        }
    }
}
} // namespace

void op_input() {
    for (;;) {
        if (!list_position_ok()) return;
        uint16_t type = read_word();
        if (type == MARK_END_LIST) return;
        bool text = type == MARK_STRING;
        uint8_t* d = read_addr(text ? STRING_SIZE : NUMBER_SIZE);
        if (g_status != STATUS_RUNNING) return;
        if (g_cursorRow >= TEXT_ROWS) {
            scr_clear_box(0, 0, 158, 95);
            g_cursorRow = 0;
        }
        if (!type_line()) return;
        ++g_cursorRow;
        g_cursorCol = 0;
        if (text)
            put_str(d, g_work, std::char_traits<char>::length(g_work));
        else
            put_num(d, text_to_number(g_work));
    }
}

// Any key ends the wait; timer ticks are not keys.
void op_pause() {
    DeviceKey key;
    do {
        if (!wait_key(key)) return;
    } while (key.kind == KEY_TIMER);
}
