// Arithmetic, bitwise, logical and comparison operators: right operand, left
// operand, destination. Results keep their low 16 bits.
#include <cstring>

#include "interp/hot_handlers.h"

namespace {
// g_work is split in two: right strings go to the upper half and left strings to the lower, so
// strcmp or a join can use both without another buffer.
constexpr size_t HALF_WORK = WORK_SIZE / 2;

// Division and MOD by zero end the run and write nothing.
template <class Op>
inline const uint8_t* dividing(const uint8_t* ip, Op op) {
    // Operands come in the order R, L, D, and all three are read even when r is 0, so the returned
    // pointer always reaches the next instruction.
    int32_t r = read_num(ip);
    int32_t l = read_num(ip);
    uint8_t* d = read_addr(ip);
    if (r == 0)
        run_fault(STATUS_ZERO_DIVIDED);
    else
        put_num(d, op(l, r));
    return ip;
}

template <class Op>
inline const uint8_t* unary(const uint8_t* ip, Op op) {
    int32_t x = read_num(ip);
    uint8_t* d = read_addr(ip);
    put_num(d, op(x));
    return ip;
}

// Kept out of line, so that the numeric paths need few registers.
[[gnu::noinline]] int32_t string_order(const uint8_t*& ip) {
    // The right string comes first in the operands, so it is read first, into the upper half;
    // strcmp then gets left before right, and a negative order means left sorts first.
    read_str(ip, g_work + HALF_WORK, HALF_WORK);
    read_str(ip, g_work, HALF_WORK);
    return std::strcmp(g_work, g_work + HALF_WORK);
}

// A comparison: type word, R, L, D; strings compare as unsigned bytes.
template <class Holds>
inline const uint8_t* compare(const uint8_t* ip, Holds holds) {
    int32_t order;
    // The type word picks numbers or strings. Only the sign of order matters to holds: 3 < 5 gives
    // -1, so op_lt stores 1.
    if (read_word(ip) == MARK_NUMBER) {
        int32_t r = read_num(ip);
        int32_t l = read_num(ip);
        order = l < r ? -1 : l > r ? 1 : 0;
    } else {
        order = string_order(ip);
    }
    uint8_t* d = read_addr(ip);
    put_num(d, holds(order) ? 1 : 0);
    return ip;
}
} // namespace

// String + string; longer than 31 bytes ends the run and writes nothing.
const uint8_t* concatenate(const uint8_t* ip) {
    char* right = g_work + HALF_WORK;
    size_t right_length = read_str(ip, right, HALF_WORK);
    size_t left_length = read_str(ip, g_work, HALF_WORK);
    uint8_t* d = read_addr(ip, STRING_SIZE);
    // Tested before copying: lengths 20 and 12 give 32, which is over the 31-byte limit, so d
    // keeps its old text.
    if (left_length + right_length > size_t(MAX_STRING_TEXT)) {
        run_fault(STATUS_VAR_TOO_LONG);
        return ip;
    }
    // The +1 also copies the right string's terminator, so g_work ends up holding one terminated
    // string.
    std::memcpy(g_work + left_length, right, right_length + 1);
    put_str(d, g_work, left_length + right_length);
    return ip;
}

const uint8_t* op_mul(const uint8_t* ip) {
    return binary(ip, [](int32_t l, int32_t r) { return l * r; });
}
const uint8_t* op_div(const uint8_t* ip) {
    // Truncates toward zero, as C++ / does: -7 / 2 gives -3.
    return dividing(ip, [](int32_t l, int32_t r) { return l / r; });
}
const uint8_t* op_idiv(const uint8_t* ip) {
    return dividing(ip, [](int32_t l, int32_t r) { return l / r; });
}
const uint8_t* op_mod(const uint8_t* ip) {
    return dividing(ip, [](int32_t l, int32_t r) { return l % r; });
}
const uint8_t* op_shl(const uint8_t* ip) {
    // The shift runs on uint32_t, so a negative l is defined, and r & 31 keeps the count in 0..31:
    // a count of 33 shifts by 1.
    return binary(ip, [](int32_t l, int32_t r) { return int32_t(uint32_t(l) << (r & 31)); });
}
const uint8_t* op_shr(const uint8_t* ip) {
    return binary(ip, [](int32_t l, int32_t r) { return int32_t(uint32_t(l) >> (r & 31)); });
}
const uint8_t* op_band(const uint8_t* ip) {
    return binary(ip, [](int32_t l, int32_t r) { return l & r; });
}
const uint8_t* op_bor(const uint8_t* ip) {
    return binary(ip, [](int32_t l, int32_t r) { return l | r; });
}
const uint8_t* op_xor(const uint8_t* ip) {
    return binary(ip, [](int32_t l, int32_t r) { return l ^ r; });
}
const uint8_t* op_imp(const uint8_t* ip) {
    // Bitwise: a result bit is 0 only where l has 1 and r has 0, so 0 IMP 0 gives -1.
    return binary(ip, [](int32_t l, int32_t r) { return ~l | r; });
}
const uint8_t* op_eqv(const uint8_t* ip) {
    return binary(ip, [](int32_t l, int32_t r) { return int32_t(l == r); });
}
const uint8_t* op_and(const uint8_t* ip) {
    // Any non-zero value counts as true and the result is 1 or 0: 2 AND 4 gives 1, while BAND
    // gives 0.
    return binary(ip, [](int32_t l, int32_t r) { return int32_t(l != 0 && r != 0); });
}
const uint8_t* op_or(const uint8_t* ip) {
    return binary(ip, [](int32_t l, int32_t r) { return int32_t(l != 0 || r != 0); });
}

const uint8_t* op_pos(const uint8_t* ip) {
    return unary(ip, [](int32_t x) { return x; });
}
const uint8_t* op_neg(const uint8_t* ip) {
    return unary(ip, [](int32_t x) { return -x; });
}
const uint8_t* op_not(const uint8_t* ip) {
    return unary(ip, [](int32_t x) { return int32_t(x == 0); });
}

const uint8_t* op_lt(const uint8_t* ip) {
    return compare(ip, [](int32_t order) { return order < 0; });
}
const uint8_t* op_le(const uint8_t* ip) {
    return compare(ip, [](int32_t order) { return order <= 0; });
}
const uint8_t* op_eq(const uint8_t* ip) {
    return compare(ip, [](int32_t order) { return order == 0; });
}
const uint8_t* op_ne(const uint8_t* ip) {
    return compare(ip, [](int32_t order) { return order != 0; });
}
const uint8_t* op_ge(const uint8_t* ip) {
    return compare(ip, [](int32_t order) { return order >= 0; });
}
const uint8_t* op_gt(const uint8_t* ip) {
    return compare(ip, [](int32_t order) { return order > 0; });
}
