// The dispatch loop: one table look-up per instruction, then the two tests that
// end a run (a stop request, a status other than running).
#include "handlers.h"
#include "interp.h"

#include <array>

#include "handover.h"
#include "intermediate_code.h"
#include "interp_state.h"

namespace {
// Routine n of OP_BUILTIN runs handler 94 + n.
constexpr unsigned BUILTIN_BASE = 94;
constexpr unsigned HANDLER_COUNT = 126;

constexpr std::array<Handler, 256> make_handlers() {
    std::array<Handler, 256> t{};
    t[OP_CASEEQ] = op_caseeq;
    t[OP_CLS] = op_cls;
    t[OP_DEC] = op_dec;
    t[OP_DOUNTIL] = op_dountil;
    t[OP_DOWHILE] = op_dowhile;
    t[OP_ELSEIF] = op_elseif;
    t[OP_END] = op_end;
    t[OP_RETPROC] = op_retproc;
    t[OP_ENDSELECT] = op_endselect;
    t[OP_FORTEST] = op_fortest;
    t[OP_CALL] = op_call;
    t[OP_JMP] = op_jmp;
    t[OP_IF] = op_if;
    t[OP_INC] = op_inc;
    t[OP_INPUT] = op_input;
    t[OP_LOOPUNTIL] = op_loopuntil;
    t[OP_LOOPWHILE] = op_loopwhile;
    t[OP_ADDTO] = op_addto;
    t[OP_ONGOSUB] = op_ongosub;
    t[OP_PRINT] = op_print;
    t[OP_READ] = op_read;
    t[OP_RETURN] = op_return;
    t[OP_SELECT] = op_select;
    t[OP_WHILE] = op_while;
    t[OP_BAND] = op_band;
    t[OP_MUL] = op_mul;
    t[OP_ADD] = op_add;
    t[OP_POS] = op_pos;
    t[OP_SUB] = op_sub;
    t[OP_NEG] = op_neg;
    t[OP_DIV] = op_div;
    t[OP_SHL] = op_shl;
    t[OP_LE] = op_le;
    t[OP_NE] = op_ne;
    t[OP_LT] = op_lt;
    t[OP_EQ] = op_eq;
    t[OP_SHR] = op_shr;
    t[OP_GE] = op_ge;
    t[OP_GT] = op_gt;
    t[OP_IDIV] = op_idiv;
    t[OP_BOR] = op_bor;
    t[OP_AND] = op_and;
    t[OP_EQV] = op_eqv;
    t[OP_IMP] = op_imp;
    t[OP_MOD] = op_mod;
    t[OP_NOT] = op_not;
    t[OP_OR] = op_or;
    t[OP_XOR] = op_xor;
    t[OP_MOV] = op_mov;
    t[OP_ARG] = op_arg;
    t[OP_RESULT] = op_result;
    t[OP_INDEX] = op_index;
    t[OP_FRAME] = op_frame;
    t[OP_LDCONST] = op_ldconst;
    t[OP_XPRINT] = op_xprint;
    t[OP_PAUSE] = op_pause;
    t[OP_RESTORE] = op_restore;

    const Handler builtins[] = {
        bi_strcmp,     bi_strcpy,  bi_strlen,    bi_strncat,     bi_strncmp,    bi_sysputchar,
        bi_sysprtstrg, bi_clspart, bi_circle,    bi_line,        bi_box,        bi_pset,
        bi_fillrect,   bi_putpct,  bi_lineclear, bi_circleclear, bi_rectclear,  bi_getkey,
        bi_abs,        bi_int,     bi_rnd,       bi_val,         bi_fillcircle, bi_lcdreverse,
        bi_strcat,     bi_locate,  bi_delay,     bi_timeropen,   bi_timerclose, bi_keydetect,
        bi_chr,
    };
    for (unsigned n = 1; n <= 31; ++n)
        t[BUILTIN_BASE + n] = builtins[n - 1];
    return t;
}

// Indices 126 to 255 stay empty, as do the opcodes without a handler (among them
// OP_STOP, OP_ENDPROG and OP_BUILTIN itself).
constexpr std::array<Handler, 256> g_handlers = make_handlers();
static_assert(BUILTIN_BASE + 31 < HANDLER_COUNT);
} // namespace

uint8_t run_loop() {
    for (;;) {
        unsigned index = *g_ip++;
        if (index == OP_BUILTIN) index = (BUILTIN_BASE + *g_ip++) & 0xFF;
        Handler handler = g_handlers[index];
        if (!handler) return STATUS_ERROR;
        handler();
        if (g_runState.load(std::memory_order_relaxed) == RUN_IDLE) return STATUS_END;
        if (g_status != STATUS_RUNNING) return g_status;
    }
}
