// The instruction handlers the dispatch loop calls. Each starts behind its opcode
// (and routine number), reads its operands and goes on behind the instruction
// unless it jumps.
#pragma once

#include <cstdint>

// The loop keeps the instruction pointer in a register: the handler gets it and
// gives back where execution goes on.
using Handler = const uint8_t* (*)(const uint8_t* ip);
// Handlers that walk lists, draw, or wait for keys are not hot: they read at
// g_ip, which the loop sets before and takes back after them.
using SlowHandler = void (*)();

// The hot ones (MOV, ADD, SUB, INC, DEC, ADDTO, IF, FORTEST, JMP) are inline, in
// hot_handlers.h.

// Operators.
const uint8_t* op_band(const uint8_t* ip);
const uint8_t* op_mul(const uint8_t* ip);
const uint8_t* op_pos(const uint8_t* ip);
const uint8_t* op_neg(const uint8_t* ip);
const uint8_t* op_div(const uint8_t* ip);
const uint8_t* op_shl(const uint8_t* ip);
const uint8_t* op_le(const uint8_t* ip);
const uint8_t* op_ne(const uint8_t* ip);
const uint8_t* op_lt(const uint8_t* ip);
const uint8_t* op_eq(const uint8_t* ip);
const uint8_t* op_shr(const uint8_t* ip);
const uint8_t* op_ge(const uint8_t* ip);
const uint8_t* op_gt(const uint8_t* ip);
const uint8_t* op_idiv(const uint8_t* ip);
const uint8_t* op_bor(const uint8_t* ip);
const uint8_t* op_and(const uint8_t* ip);
const uint8_t* op_eqv(const uint8_t* ip);
const uint8_t* op_imp(const uint8_t* ip);
const uint8_t* op_mod(const uint8_t* ip);
const uint8_t* op_not(const uint8_t* ip);
const uint8_t* op_or(const uint8_t* ip);
const uint8_t* op_xor(const uint8_t* ip);

// Variables, arrays and constant tables.
const uint8_t* op_index(const uint8_t* ip);
const uint8_t* op_ldconst(const uint8_t* ip);

// Tests, jumps, calls and SELECT.
const uint8_t* op_caseeq(const uint8_t* ip);
const uint8_t* op_dountil(const uint8_t* ip);
const uint8_t* op_dowhile(const uint8_t* ip);
const uint8_t* op_elseif(const uint8_t* ip);
const uint8_t* op_loopuntil(const uint8_t* ip);
const uint8_t* op_loopwhile(const uint8_t* ip);
const uint8_t* op_while(const uint8_t* ip);
const uint8_t* op_call(const uint8_t* ip);
const uint8_t* op_ongosub(const uint8_t* ip);
const uint8_t* op_return(const uint8_t* ip);
const uint8_t* op_retproc(const uint8_t* ip);
const uint8_t* op_end(const uint8_t* ip);
const uint8_t* op_frame(const uint8_t* ip);
const uint8_t* op_arg(const uint8_t* ip);
const uint8_t* op_result(const uint8_t* ip);
const uint8_t* op_select(const uint8_t* ip);
const uint8_t* op_endselect(const uint8_t* ip);

// DATA.
void op_read();
void op_restore();

// Screen and keys.
void op_cls();
void op_print();
void op_xprint();
void op_input();
void op_pause();

// Built-in routines 1 to 31.
void bi_strcmp();
void bi_strcpy();
void bi_strlen();
void bi_strncat();
void bi_strncmp();
void bi_sysputchar();
void bi_sysprtstrg();
void bi_clspart();
void bi_circle();
void bi_line();
void bi_box();
void bi_pset();
void bi_fillrect();
void bi_putpct();
void bi_lineclear();
void bi_circleclear();
void bi_rectclear();
void bi_getkey();
void bi_abs();
void bi_int();
void bi_rnd();
void bi_val();
void bi_fillcircle();
void bi_lcdreverse();
void bi_strcat();
void bi_locate();
void bi_delay();
void bi_timeropen();
void bi_timerclose();
void bi_keydetect();
void bi_chr();
