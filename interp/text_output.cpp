// CLS, PRINT and XPRINT, and the rule by which PRINT lays text on the screen.
#include <algorithm>
#include <string>

#include "halden/device/screen_primitives.h"
#include "interp/handlers.h"
#include "interp/operands.h"
#include "interp/text_screen.h"
#include "platform/gb2312.h"
#include "platform/show_message.h"

namespace {
constexpr int SCREEN_CELLS = TEXT_ROWS * TEXT_COLUMNS;
// A text longer than this is drawn from the top left as it stands.
constexpr size_t LONG_TEXT = 60;
constexpr size_t XPRINT_LINE = 127;

inline void draw_at_cursor(const char* text, size_t length) {
    scr_text(uint8_t(8 * g_cursorCol), uint8_t(16 * g_cursorRow), std::string_view(text, length));
}

inline void next_row() {
    ++g_cursorRow;
    g_cursorCol = 0;
}

// The text of a print item into g_work; false when the run ends.
bool item_text(uint16_t type, size_t& length) {
    if (type == MARK_NUMBER)
        length = number_text(read_num(), g_work);
    else
        length = read_str(g_work, WORK_SIZE);
    return g_status == STATUS_RUNNING;
}
} // namespace

void clear_text_screen() {
    scr_clear_box(0, 0, 158, 95);
    g_cursorRow = 0;
    g_cursorCol = 0;
}

void print_text(const char* text, size_t length) {
    if (length > LONG_TEXT) {
        scr_text(0, 0, std::string_view(text, std::min<size_t>(length, SCREEN_CELLS)));
        g_cursorRow = TEXT_ROWS;
        g_cursorCol = TEXT_COLUMNS;
        return;
    }
    int room = SCREEN_CELLS - TEXT_COLUMNS * g_cursorRow - g_cursorCol;
    if (int(length) > room) clear_text_screen();
    while (g_cursorCol + length > size_t(TEXT_COLUMNS)) {
        // Split at the end of the row, never between the two bytes of a character.
        size_t take = g_cursorCol < TEXT_COLUMNS ? TEXT_COLUMNS - g_cursorCol : 0;
        if (take > 0 && uint8_t(text[take]) > 0x80) {
            size_t high = 0;
            for (size_t i = 0; i < take; ++i)
                high += uint8_t(text[i]) > 0x80;
            if (high % 2 == 1) --take;
        }
        draw_at_cursor(text, take);
        next_row();
        text += take;
        length -= take;
    }
    draw_at_cursor(text, length);
    g_cursorCol = uint8_t(g_cursorCol + length);
}

void op_cls() {
    clear_text_screen();
}

void op_print() {
    read_word(); // the list's length
    for (;;) {
        if (!list_position_ok()) return;
        uint16_t type = read_word();
        if (type == MARK_END_LIST) break;
        size_t length;
        if (!item_text(type, length)) return;
        print_text(g_work, length);
    }
    if (g_cursorRow == TEXT_ROWS)
        clear_text_screen();
    else
        next_row();
}

// The items joined with ";" into one line for the dialog's message line.
void op_xprint() {
    read_word(); // the list's length
    std::string line;
    bool first = true;
    for (;;) {
        if (!list_position_ok()) return;
        uint16_t type = read_word();
        if (type == MARK_END_LIST) break;
        size_t length;
        if (!item_text(type, length)) return;
        if (line.size() > XPRINT_LINE) continue;
        if (!first) line += ';';
        line.append(g_work, length);
        first = false;
    }
    show_message(line.size() > XPRINT_LINE ? std::string("print too many object!")
                                           : gb2312_to_utf8_lossy(line));
}
