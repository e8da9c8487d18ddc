// Built-in graphics routines: a clamped first corner or centre, then sizes whose
// low byte goes to the screen primitives.
#include "halden/device/screen_primitives.h"
#include "interp/handlers.h"
#include "interp/operands.h"

namespace {
// Above 96, not 95: a point clamped there lies just below the visible rows.
inline uint8_t clamp_x(int16_t x) {
    return uint8_t(x < 0 ? 0 : x > 159 ? 159 : x);
}
inline uint8_t clamp_y(int16_t y) {
    return uint8_t(y < 0 ? 0 : y > 96 ? 96 : y);
}

struct Corner {
    uint8_t x, y;
};
inline Corner read_corner() {
    uint8_t x = clamp_x(read_num());
    uint8_t y = clamp_y(read_num());
    return {x, y};
}

// The routines that take a second corner: x, y, X2, Y2.
template <class Draw>
inline void with_two_corners(Draw draw) {
    Corner c = read_corner();
    uint8_t x2 = uint8_t(read_num());
    uint8_t y2 = uint8_t(read_num());
    if (g_status == STATUS_RUNNING) draw(c.x, c.y, x2, y2);
}

// The routines that take one more number: a radius, a colour or a character.
template <class Draw>
inline void with_one_number(Draw draw) {
    Corner c = read_corner();
    int16_t n = read_num();
    if (g_status == STATUS_RUNNING) draw(c.x, c.y, n);
}
} // namespace

void bi_pset() {
    with_one_number([](uint8_t x, uint8_t y, int16_t m) { scr_point(x, y, uint8_t(m)); });
}
void bi_circle() {
    with_one_number([](uint8_t x, uint8_t y, int16_t r) { scr_circle(x, y, uint8_t(r), 1); });
}
void bi_fillcircle() {
    with_one_number([](uint8_t x, uint8_t y, int16_t r) { scr_disc(x, y, uint8_t(r)); });
}
void bi_circleclear() {
    with_one_number([](uint8_t x, uint8_t y, int16_t r) { scr_erase_circle(x, y, uint8_t(r)); });
}

// Codes from 128 up are double-byte characters, lead byte * 256 + trail byte.
void bi_sysputchar() {
    with_one_number([](uint8_t x, uint8_t y, int16_t c) {
        if (uint16_t(c) < 128)
            scr_char8(x, y, uint8_t(c));
        else
            scr_char16(x, y, uint16_t(c));
    });
}

void bi_sysprtstrg() {
    Corner c = read_corner();
    size_t length;
    if (read_word() == MARK_NUMBER)
        length = number_text(read_num(), g_work);
    else
        length = read_str(g_work, WORK_SIZE);
    if (g_status == STATUS_RUNNING) scr_text(c.x, c.y, std::string_view(g_work, length));
}

void bi_line() {
    with_two_corners(
        [](uint8_t x, uint8_t y, uint8_t x2, uint8_t y2) { scr_line(x, y, x2, y2, 1); });
}
void bi_lineclear() {
    with_two_corners(scr_erase_line);
}
void bi_box() {
    with_two_corners(
        [](uint8_t x, uint8_t y, uint8_t x2, uint8_t y2) { scr_box(x, y, x2, y2, 1); });
}
void bi_rectclear() {
    with_two_corners(scr_erase_box);
}
void bi_fillrect() {
    with_two_corners(scr_fill_box);
}
void bi_clspart() {
    with_two_corners(scr_clear_box);
}
void bi_lcdreverse() {
    with_two_corners(scr_invert_box);
}

// The picture is W pixels wide and H rows high behind its 12-byte header.
void bi_putpct() {
    Corner c = read_corner();
    int16_t w = read_num();
    int16_t h = read_num();
    uint32_t table = read_code_address();
    if (table >= IMAGE_SIZE) run_fault(STATUS_ERROR);
    if (g_status != STATUS_RUNNING) return;
    scr_bitmap(c.x, c.y, uint8_t(c.x + w), uint8_t(c.y + h), g_image + table, IMAGE_SIZE - table);
}
