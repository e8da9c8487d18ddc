// The handlers that loops spend their time in. They are inline so that the
// dispatch loop can take them into its own body, where the instruction pointer
// stays in a register and no call or return is paid. The handler table holds the
// same functions, for a loop built without threading.
#pragma once

#include "interp/handlers.h"
#include "interp/operands.h"

// The string forms of MOV and ADD, kept out of line so that the numeric paths
// need few registers.
const uint8_t* move_string(const uint8_t* ip);
const uint8_t* concatenate(const uint8_t* ip);

// R, L, D: D receives op(L, R).
template <class Op>
inline const uint8_t* binary(const uint8_t* ip, Op op) {
    int32_t r = read_num(ip);
    int32_t l = read_num(ip);
    uint8_t* d = read_addr(ip);
    put_num(d, op(l, r));
    return ip;
}

// Tests either let the jump behind them run or skip it.
inline const uint8_t* skip_if(const uint8_t* ip, bool condition) {
    return condition ? ip + JUMP_SIZE : ip;
}

inline const uint8_t* op_add(const uint8_t* ip) {
    if (read_word(ip) != MARK_NUMBER) return concatenate(ip);
    return binary(ip, [](int32_t l, int32_t r) { return l + r; });
}

inline const uint8_t* op_sub(const uint8_t* ip) {
    return binary(ip, [](int32_t l, int32_t r) { return l - r; });
}

inline const uint8_t* op_mov(const uint8_t* ip) {
    if (read_word(ip) != MARK_NUMBER) return move_string(ip);
    int16_t x = read_num(ip);
    put_num(read_addr(ip), x);
    return ip;
}

inline const uint8_t* op_inc(const uint8_t* ip) {
    uint8_t* d = read_addr(ip);
    put_num(d, get_num(d) + 1);
    return ip;
}

inline const uint8_t* op_dec(const uint8_t* ip) {
    uint8_t* d = read_addr(ip);
    put_num(d, get_num(d) - 1);
    return ip;
}

inline const uint8_t* op_addto(const uint8_t* ip) {
    int16_t x = read_num(ip);
    uint8_t* d = read_addr(ip);
    put_num(d, get_num(d) + x);
    return ip;
}

inline const uint8_t* op_if(const uint8_t* ip) {
    bool skip = read_num(ip) != 0;
    return skip_if(ip, skip);
}

inline const uint8_t* op_fortest(const uint8_t* ip) {
    int16_t a = read_num(ip);
    int16_t b = read_num(ip);
    int16_t s = read_num(ip);
    return skip_if(ip, s >= 0 ? a <= b : a >= b);
}

inline const uint8_t* op_jmp(const uint8_t* ip) {
    uint32_t target = read_code_address(ip);
    return jump_to(ip, target);
}
