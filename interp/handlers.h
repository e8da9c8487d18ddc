// The instruction handlers the dispatch loop calls. Each starts with g_ip behind
// its opcode (and routine number), reads its operands and leaves g_ip behind the
// instruction unless it jumps.
#pragma once

using Handler = void (*)();

// Operators.
void op_band();
void op_mul();
void op_add();
void op_pos();
void op_sub();
void op_neg();
void op_div();
void op_shl();
void op_le();
void op_ne();
void op_lt();
void op_eq();
void op_shr();
void op_ge();
void op_gt();
void op_idiv();
void op_bor();
void op_and();
void op_eqv();
void op_imp();
void op_mod();
void op_not();
void op_or();
void op_xor();

// Variables, arrays and constant tables.
void op_mov();
void op_inc();
void op_dec();
void op_addto();
void op_index();
void op_ldconst();

// Tests, jumps, calls and SELECT.
void op_caseeq();
void op_dountil();
void op_dowhile();
void op_elseif();
void op_if();
void op_loopuntil();
void op_loopwhile();
void op_while();
void op_fortest();
void op_jmp();
void op_call();
void op_ongosub();
void op_return();
void op_retproc();
void op_end();
void op_frame();
void op_arg();
void op_result();
void op_select();
void op_endselect();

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
