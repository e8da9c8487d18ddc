// The dispatch loop: one table look-up per instruction, then the two tests that
// end a run (a stop request, a status other than running). The instruction
// pointer stays in a register; g_ip holds it only for the slow handlers and once
// the loop has ended. Under GCC the loop is threaded: the hot handlers run in its
// body, each ending in a jump of its own through a table of labels.
#include "interp/interp.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "halden/device/handover.h"
#include "icode/builtins.h"
#include "icode/intermediate_code.h"
#include "interp/hot_handlers.h"
#include "interp/interp_state.h"
#include "interp/strict_checks.h"
#include "interp/work_budget.h"

#ifdef QUILLO_STEP_BUDGET
uint64_t g_stepBudget = 0;
#endif

namespace {
// Routine n of OP_BUILTIN runs handler 94 + n.
constexpr unsigned BUILTIN_BASE = 94;
constexpr unsigned HANDLER_COUNT = 126;

// An index without a handler ends the run; the table has one for every byte, so
// the loop needs no test of its own.
const uint8_t* no_handler(const uint8_t* ip) {
    run_fault(STATUS_ERROR);
    return ip;
}

const uint8_t* op_builtin(const uint8_t* ip);

// A slow handler reads at g_ip and leaves it where execution goes on.
template <SlowHandler handler>
const uint8_t* at_g_ip(const uint8_t* ip) {
    g_ip = ip;
    handler();
    return g_ip;
}

constexpr std::array<Handler, 256> make_handlers() {
    std::array<Handler, 256> t{};
    t.fill(no_handler);
    t[OP_BUILTIN] = op_builtin;
    t[OP_CASEEQ] = op_caseeq;
    t[OP_CLS] = at_g_ip<op_cls>;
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
    t[OP_INPUT] = at_g_ip<op_input>;
    t[OP_LOOPUNTIL] = op_loopuntil;
    t[OP_LOOPWHILE] = op_loopwhile;
    t[OP_ADDTO] = op_addto;
    t[OP_ONGOSUB] = op_ongosub;
    t[OP_PRINT] = at_g_ip<op_print>;
    t[OP_READ] = at_g_ip<op_read>;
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
    t[OP_XPRINT] = at_g_ip<op_xprint>;
    t[OP_PAUSE] = at_g_ip<op_pause>;
    t[OP_RESTORE] = at_g_ip<op_restore>;

    const Handler builtins[] = {
#define QUILLO_BUILTIN_HANDLER(id, name, result, pattern, handler) at_g_ip<bi_##handler>,
        QUILLO_BUILTINS(QUILLO_BUILTIN_HANDLER)
#undef QUILLO_BUILTIN_HANDLER
    };
    static_assert(std::size(builtins) == BUILTIN_COUNT);
    for (unsigned n = 1; n <= BUILTIN_COUNT; ++n)
        t[BUILTIN_BASE + n] = builtins[n - 1];
    return t;
}

// Indices 126 to 255 end the run, as do the opcodes without a handler (among them
// OP_STOP and OP_ENDPROG).
constexpr std::array<Handler, 256> g_handlers = make_handlers();
static_assert(BUILTIN_BASE + BUILTIN_COUNT < HANDLER_COUNT);

// Every opcode of the list has its handler, but STOP and ENDPROG, which end the
// run as a byte that is no opcode does; the routines' indices lie between the
// opcodes and HANDLER_COUNT, and nothing lies above.
constexpr bool handlers_match_the_lists() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        bool routine = byte > BUILTIN_BASE && byte <= BUILTIN_BASE + BUILTIN_COUNT;
        bool opcode = opcode_info(uint8_t(byte)).name != nullptr;
        bool handled = g_handlers[byte] != no_handler;
        if (routine && opcode) return false;
        if (byte == OP_STOP || byte == OP_ENDPROG) {
            if (handled) return false;
        } else if (handled != (routine || opcode)) {
            return false;
        }
    }
    return true;
}
static_assert(handlers_match_the_lists());

// OP_BUILTIN and routine n run handler 94 + n; the loop itself then needs no
// test for it. Index 0x52 is OP_BUILTIN's own and has no handler: following it
// would run another routine number, and a chain of them would recurse.
const uint8_t* op_builtin(const uint8_t* ip) {
    unsigned index = (BUILTIN_BASE + *ip++) & 0xFF;
    if (index == OP_BUILTIN) return no_handler(ip);
    return g_handlers[index](ip);
}

// The handlers the threaded loop runs in its own body.
#define HOT_HANDLERS(X)                                                                            \
    X(OP_MOV, op_mov)                                                                              \
    X(OP_ADD, op_add)                                                                              \
    X(OP_SUB, op_sub)                                                                              \
    X(OP_INC, op_inc)                                                                              \
    X(OP_DEC, op_dec)                                                                              \
    X(OP_ADDTO, op_addto)                                                                          \
    X(OP_IF, op_if)                                                                                \
    X(OP_FORTEST, op_fortest)                                                                      \
    X(OP_JMP, op_jmp)

// The two ends a run notices after every instruction: a stop request, and a
// status other than running.
inline bool run_ended() {
    return (g_runState.load(std::memory_order_relaxed) == RUN_IDLE) | (g_status != STATUS_RUNNING) |
           step_budget_spent();
}

// The same handlers, with the strict checks in place of the ones they guard.
constexpr std::array<Handler, 256> make_strict_handlers() {
    std::array<Handler, 256> t = make_handlers();
    t[OP_ADD] = strict_add;
    t[OP_SUB] = strict_sub;
    t[OP_MUL] = strict_mul;
    t[OP_DIV] = strict_div;
    t[OP_IDIV] = strict_idiv;
    t[OP_NEG] = strict_neg;
    t[OP_INC] = strict_inc;
    t[OP_DEC] = strict_dec;
    t[OP_ADDTO] = strict_addto;
    t[OP_INDEX] = strict_index;
    return t;
}
constexpr std::array<Handler, 256> g_strictHandlers = make_strict_handlers();

// A plain table loop: the checks' cost lies in their handlers, not in dispatch.
uint8_t run_loop_strict() {
    clear_strict_fault();
    const uint8_t* ip = g_ip;
    const uint8_t* start = ip;
    for (;;) {
        start = ip;
        unsigned index = *ip++;
        ip = g_strictHandlers[index](ip);
        if (run_ended()) break;
    }
    g_ip = ip;
    g_instruction = start;
    return g_runState.load(std::memory_order_relaxed) == RUN_IDLE ? uint8_t(STATUS_END) : g_status;
}
} // namespace

uint8_t run_loop() {
    // Tested once a run: the loop below stays as it is without the checks.
    if (strict_checks_on()) return run_loop_strict();
    const uint8_t* ip = g_ip;
    // The instruction being run, for the line of a run-time error.
    const uint8_t* start = ip;
#if defined(__GNUC__)
    // Threaded dispatch: a hot handler pays no call or return, and its own jump
    // to the next one is predicted from where it stands. The other indices run
    // their handler through the table.
    void* jump[256];
    std::fill(std::begin(jump), std::end(jump), &&through_table);
#define SET_LABEL(opcode, handler) jump[opcode] = &&run_##handler;
    HOT_HANDLERS(SET_LABEL)
#undef SET_LABEL
#define DISPATCH()                                                                                 \
    do {                                                                                           \
        if (run_ended()) goto ended;                                                               \
        start = ip;                                                                                \
        goto* jump[*ip++];                                                                         \
    } while (0)

    goto* jump[*ip++];
through_table:
    ip = g_handlers[ip[-1]](ip);
    DISPATCH();
#define RUN_LABEL(opcode, handler)                                                                 \
    run_##handler : ip = handler(ip);                                                              \
    DISPATCH();
    HOT_HANDLERS(RUN_LABEL)
#undef RUN_LABEL
#undef DISPATCH
#else
    for (;;) {
        start = ip;
        unsigned index = *ip++;
        ip = g_handlers[index](ip);
        if (run_ended()) goto ended;
    }
#endif
ended:
    g_ip = ip;
    g_instruction = start;
    // A stop request ends the run without a message, whatever the status.
    return g_runState.load(std::memory_order_relaxed) == RUN_IDLE ? uint8_t(STATUS_END) : g_status;
}
