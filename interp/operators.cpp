// Arithmetic, bitwise, logical and comparison operators: right operand, left
// operand, destination. Results keep their low 16 bits.
#include <cstring>

#include "handlers.h"
#include "operands.h"

namespace {
constexpr size_t HALF_WORK = WORK_SIZE / 2;

template <class Op>
inline void binary(Op op) {
    int32_t r = read_num();
    int32_t l = read_num();
    uint8_t* d = read_addr();
    put_num(d, op(l, r));
}

// Division and MOD by zero end the run and write nothing.
template <class Op>
inline void dividing(Op op) {
    int32_t r = read_num();
    int32_t l = read_num();
    uint8_t* d = read_addr();
    if (r == 0) {
        run_fault(STATUS_ZERO_DIVIDED);
        return;
    }
    put_num(d, op(l, r));
}

template <class Op>
inline void unary(Op op) {
    int32_t x = read_num();
    uint8_t* d = read_addr();
    put_num(d, op(x));
}

// A comparison: type word, R, L, D; strings compare as unsigned bytes.
template <class Holds>
inline void compare(Holds holds) {
    int32_t order;
    if (read_word() == MARK_NUMBER) {
        int32_t r = read_num();
        int32_t l = read_num();
        order = l < r ? -1 : l > r ? 1 : 0;
    } else {
        read_str(g_work + HALF_WORK, HALF_WORK);
        read_str(g_work, HALF_WORK);
        order = std::strcmp(g_work, g_work + HALF_WORK);
    }
    uint8_t* d = read_addr();
    put_num(d, holds(order) ? 1 : 0);
}
} // namespace

void op_add() {
    if (read_word() == MARK_NUMBER) {
        binary([](int32_t l, int32_t r) { return l + r; });
        return;
    }
    char* right = g_work + HALF_WORK;
    size_t right_length = read_str(right, HALF_WORK);
    size_t left_length = read_str(g_work, HALF_WORK);
    uint8_t* d = read_addr(STRING_SIZE);
    if (left_length + right_length > size_t(MAX_STRING_TEXT)) {
        run_fault(STATUS_VAR_TOO_LONG);
        return;
    }
    std::memcpy(g_work + left_length, right, right_length + 1);
    put_str(d, g_work, left_length + right_length);
}

void op_sub() {
    binary([](int32_t l, int32_t r) { return l - r; });
}
void op_mul() {
    binary([](int32_t l, int32_t r) { return l * r; });
}
void op_div() {
    dividing([](int32_t l, int32_t r) { return l / r; });
}
void op_idiv() {
    dividing([](int32_t l, int32_t r) { return l / r; });
}
void op_mod() {
    dividing([](int32_t l, int32_t r) { return l % r; });
}
void op_shl() {
    binary([](int32_t l, int32_t r) { return int32_t(uint32_t(l) << (r & 31)); });
}
void op_shr() {
    binary([](int32_t l, int32_t r) { return int32_t(uint32_t(l) >> (r & 31)); });
}
void op_band() {
    binary([](int32_t l, int32_t r) { return l & r; });
}
void op_bor() {
    binary([](int32_t l, int32_t r) { return l | r; });
}
void op_xor() {
    binary([](int32_t l, int32_t r) { return l ^ r; });
}
void op_imp() {
    binary([](int32_t l, int32_t r) { return ~l | r; });
}
void op_eqv() {
    binary([](int32_t l, int32_t r) { return int32_t(l == r); });
}
void op_and() {
    binary([](int32_t l, int32_t r) { return int32_t(l != 0 && r != 0); });
}
void op_or() {
    binary([](int32_t l, int32_t r) { return int32_t(l != 0 || r != 0); });
}

void op_pos() {
    unary([](int32_t x) { return x; });
}
void op_neg() {
    unary([](int32_t x) { return -x; });
}
void op_not() {
    unary([](int32_t x) { return int32_t(x == 0); });
}

void op_lt() {
    compare([](int32_t order) { return order < 0; });
}
void op_le() {
    compare([](int32_t order) { return order <= 0; });
}
void op_eq() {
    compare([](int32_t order) { return order == 0; });
}
void op_ne() {
    compare([](int32_t order) { return order != 0; });
}
void op_ge() {
    compare([](int32_t order) { return order >= 0; });
}
void op_gt() {
    compare([](int32_t order) { return order > 0; });
}
