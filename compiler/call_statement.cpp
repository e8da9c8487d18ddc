// A statement that is a procedure name with its arguments: a SUB or a built-in
// routine without result.
#include "compiler/builtins.h"
#include "compiler/compile_messages.h"
#include "compiler/expression.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"

bool handle_procedure_call(CompilerContext* ctx, Statement* st) {
    int routine = st->position; // classify_plain_statement left the number there
    const char* text = st->text.data() + skip_blanks(st->text.data(), st->saved_position);
    bool returns_value;
    if (routine <= BUILTIN_COUNT) {
        returns_value = builtin_row(routine).result != 0;
        if (returns_value) {
            g_errorCode = MSG_FUNCTION;
            return true;
        }
    } else {
        returns_value = routine < 2048 ? ctx->procs[size_t(routine - 1024)].result != 0
                                       : ctx->declares[size_t(routine - 2048)].result != 0;
        if (returns_value) {
            g_errorCode = MSG_CALL_HAS_RESULT;
            return true;
        }
    }
    int consumed = 0;
    if (!compile_call(ctx, text, routine, nullptr, &consumed)) {
        g_errorCode = MSG_FUNCTION;
        return true;
    }
    return false;
}
