// Assignment, counters, array element offsets, constant tables, and the copying
// of arguments and results between frames.
#include <cstring>

#include "interp/hot_handlers.h"

namespace {
constexpr size_t HALF_WORK = WORK_SIZE / 2;
} // namespace

const uint8_t* move_string(const uint8_t* ip) {
    size_t length = read_str(ip, g_work, HALF_WORK);
    put_str(read_addr(ip, STRING_SIZE), g_work, length);
    return ip;
}

// Forms 1-4 carry the array's base offset, 5-8 do not; even forms have two
// dimensions; forms 3, 4, 7 and 8 index strings.
const uint8_t* op_index(const uint8_t* ip) {
    uint8_t form = read_byte(ip);
    uint8_t* d = read_addr(ip);
    if (form < 1 || form > 8) {
        run_fault(STATUS_ERROR);
        return ip;
    }
    // Unsigned arithmetic: only the low 16 bits are kept, whatever the operands.
    uint32_t element =
        (form == 3 || form == 4 || form == 7 || form == 8) ? STRING_SIZE : NUMBER_SIZE;
    uint32_t index = uint32_t(int32_t(get_num(d)));
    if (form % 2 == 0) {
        uint32_t dimension = read_word(ip);
        uint32_t second = uint32_t(int32_t(read_num(ip)));
        index = second + dimension * index;
    }
    uint32_t offset = index * element;
    if (form <= 4) offset += read_word(ip);
    put_num(d, int32_t(offset));
    return ip;
}

// The element lies K bytes behind the table's start.
const uint8_t* op_ldconst(const uint8_t* ip) {
    uint16_t type = read_word(ip);
    uint32_t table = read_code_address(ip);
    uint32_t at = table + uint16_t(read_num(ip));
    if (type == MARK_NUMBER) {
        int16_t value = image_number(at);
        put_num(read_addr(ip), value);
        return ip;
    }
    size_t length = image_string(at, g_work, HALF_WORK);
    put_str(read_addr(ip, STRING_SIZE), g_work, length);
    return ip;
}

// The source is decoded in the caller's frame, the destination in the new one.
const uint8_t* op_arg(const uint8_t* ip) {
    uint16_t type = read_word(ip);
    if (g_depth == 0) {
        run_fault(STATUS_ERROR);
        return ip;
    }
    set_frame(g_frames[g_depth - 1]);
    if (type == MARK_NUMBER) {
        int16_t x = read_num(ip);
        set_frame(g_frames[g_depth]);
        put_num(read_addr(ip), x);
        return ip;
    }
    size_t length = read_str(ip, g_work, HALF_WORK);
    set_frame(g_frames[g_depth]);
    put_str(read_addr(ip, STRING_SIZE), g_work, length);
    return ip;
}

// The source is decoded in the frame just left, whose memory is still intact.
const uint8_t* op_result(const uint8_t* ip) {
    uint32_t size = read_word(ip) == MARK_STRING ? STRING_SIZE : NUMBER_SIZE;
    if (g_depth + 1 >= MAX_FRAMES) {
        run_fault(STATUS_ERROR);
        return ip;
    }
    set_frame(g_frames[g_depth + 1]);
    const uint8_t* source = read_addr(ip, size);
    set_frame(g_frames[g_depth]);
    uint8_t* d = read_addr(ip, size);
    std::memmove(d, source, size);
    return ip;
}
