// Assignment, counters, array element offsets, constant tables, and the copying
// of arguments and results between frames.
#include <cstring>

#include "handlers.h"
#include "operands.h"

namespace {
constexpr size_t HALF_WORK = WORK_SIZE / 2;
} // namespace

void op_mov() {
    if (read_word() == MARK_NUMBER) {
        int16_t x = read_num();
        put_num(read_addr(), x);
        return;
    }
    size_t length = read_str(g_work, HALF_WORK);
    put_str(read_addr(STRING_SIZE), g_work, length);
}

void op_inc() {
    uint8_t* d = read_addr();
    put_num(d, int16_t(get_le16(d)) + 1);
}

void op_dec() {
    uint8_t* d = read_addr();
    put_num(d, int16_t(get_le16(d)) - 1);
}

void op_addto() {
    int16_t x = read_num();
    uint8_t* d = read_addr();
    put_num(d, int16_t(get_le16(d)) + x);
}

// Forms 1-4 carry the array's base offset, 5-8 do not; even forms have two
// dimensions; forms 3, 4, 7 and 8 index strings.
void op_index() {
    uint8_t form = read_byte();
    uint8_t* d = read_addr();
    if (form < 1 || form > 8) {
        run_fault(STATUS_ERROR);
        return;
    }
    int32_t element =
        (form == 3 || form == 4 || form == 7 || form == 8) ? STRING_SIZE : NUMBER_SIZE;
    int32_t index = int16_t(get_le16(d));
    if (form % 2 == 0) {
        int32_t dimension = read_word();
        int32_t second = read_num();
        index = second + dimension * index;
    }
    int32_t offset = index * element;
    if (form <= 4) offset += read_word();
    put_num(d, offset);
}

// The element lies K bytes behind the table's start.
void op_ldconst() {
    uint16_t type = read_word();
    uint32_t table = read_code_address();
    uint32_t at = table + uint16_t(read_num());
    if (type == MARK_NUMBER) {
        int16_t value = image_number(at);
        put_num(read_addr(), value);
        return;
    }
    size_t length = image_string(at, g_work, HALF_WORK);
    put_str(read_addr(STRING_SIZE), g_work, length);
}

// The source is decoded in the caller's frame, the destination in the new one.
void op_arg() {
    uint16_t type = read_word();
    if (g_depth == 0) {
        run_fault(STATUS_ERROR);
        return;
    }
    g_frameBase = g_frames[g_depth - 1];
    if (type == MARK_NUMBER) {
        int16_t x = read_num();
        g_frameBase = g_frames[g_depth];
        put_num(read_addr(), x);
        return;
    }
    size_t length = read_str(g_work, HALF_WORK);
    g_frameBase = g_frames[g_depth];
    put_str(read_addr(STRING_SIZE), g_work, length);
}

// The source is decoded in the frame just left, whose memory is still intact.
void op_result() {
    uint32_t size = read_word() == MARK_STRING ? STRING_SIZE : NUMBER_SIZE;
    if (g_depth + 1 >= MAX_FRAMES) {
        run_fault(STATUS_ERROR);
        return;
    }
    g_frameBase = g_frames[g_depth + 1];
    const uint8_t* source = read_addr(size);
    g_frameBase = g_frames[g_depth];
    uint8_t* d = read_addr(size);
    std::memmove(d, source, size);
}
