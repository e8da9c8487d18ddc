// Statement handlers. Each reads its statement from the statement's position
// (behind the keyword) and returns true on failure, with the message in g_errorCode.
#pragma once

#include <string>

#include "compiler/compile_messages.h"
#include "compiler/compiler_context.h"

// Leaves the message and reports failure.
inline bool fail_with(CompileMessage message) {
    g_errorCode = message;
    return true;
}
// The statement's text from its position on.
inline const char* statement_rest(const Statement* st) {
    return st->text.data() + st->position;
}
// Named constants, literals and DATA items cannot be written.
inline bool is_constant_operand(const Operand* op) {
    return op->kind != KIND_LOCAL && op->kind != KIND_GLOBAL;
}

bool handle_let(CompilerContext* ctx, Statement* st);
bool handle_assignment(CompilerContext* ctx, Statement* st);
bool handle_print(CompilerContext* ctx, Statement* st);
bool handle_xprint(CompilerContext* ctx, Statement* st);
bool handle_input(CompilerContext* ctx, Statement* st);
bool handle_goto(CompilerContext* ctx, Statement* st);
bool handle_gosub(CompilerContext* ctx, Statement* st);
bool handle_return(CompilerContext* ctx, Statement* st);
bool handle_cls(CompilerContext* ctx, Statement* st);
bool handle_pause(CompilerContext* ctx, Statement* st);
bool handle_stop(CompilerContext* ctx, Statement* st);
bool handle_end(CompilerContext* ctx, Statement* st);
bool handle_rem(CompilerContext* ctx, Statement* st);
bool handle_inc(CompilerContext* ctx, Statement* st);
bool handle_dec(CompilerContext* ctx, Statement* st);
bool handle_procedure_call(CompilerContext* ctx, Statement* st);

// FOR, NEXT, EXIT FOR.
bool handle_for(CompilerContext* ctx, Statement* st);
bool handle_next(CompilerContext* ctx, Statement* st);
bool handle_exit_for(CompilerContext* ctx, Statement* st);

// Block IF and the single-line IF.
bool handle_if(CompilerContext* ctx, Statement* st);
bool handle_else_if(CompilerContext* ctx, Statement* st);
bool handle_else(CompilerContext* ctx, Statement* st);
bool handle_end_if(CompilerContext* ctx, Statement* st);
bool handle_exit_if(CompilerContext* ctx, Statement* st);
enum IfPart { IF_PART_NONE, IF_PART_IF, IF_PART_ELSE_IF, IF_PART_ELSE };
// The first IF-part keyword of a rest, the text before it in part and the
// keyword's place in the rest in at.
IfPart find_if_part(const char* rest, std::string& part, int* at);
// Compiles the parts of a single-line IF and closes the blocks it opened down
// to level; true on failure.
bool compile_if_rest(CompilerContext* ctx, const char* rest, int level);

// SELECT CASE and ON.
bool handle_select_case(CompilerContext* ctx, Statement* st);
bool handle_case(CompilerContext* ctx, Statement* st);
bool handle_case_else(CompilerContext* ctx, Statement* st);
bool handle_end_select(CompilerContext* ctx, Statement* st);
bool handle_on(CompilerContext* ctx, Statement* st);

// DO, LOOP, WHILE, WEND.
bool handle_do(CompilerContext* ctx, Statement* st);
bool handle_do_while(CompilerContext* ctx, Statement* st);
bool handle_do_until(CompilerContext* ctx, Statement* st);
bool handle_loop(CompilerContext* ctx, Statement* st);
bool handle_loop_while(CompilerContext* ctx, Statement* st);
bool handle_loop_until(CompilerContext* ctx, Statement* st);
bool handle_exit_do(CompilerContext* ctx, Statement* st);
bool handle_while(CompilerContext* ctx, Statement* st);
bool handle_wend(CompilerContext* ctx, Statement* st);

// Procedures.
bool handle_declare(CompilerContext* ctx, Statement* st);
bool handle_sub(CompilerContext* ctx, Statement* st);
bool handle_function(CompilerContext* ctx, Statement* st);
bool handle_end_sub(CompilerContext* ctx, Statement* st);
bool handle_end_function(CompilerContext* ctx, Statement* st);
bool handle_def(CompilerContext* ctx, Statement* st);

// Declarations.
bool handle_const(CompilerContext* ctx, Statement* st);
bool handle_dim(CompilerContext* ctx, Statement* st);
bool handle_common(CompilerContext* ctx, Statement* st);

// DATA, READ, RESTORE.
bool handle_data(CompilerContext* ctx, Statement* st);
bool handle_read(CompilerContext* ctx, Statement* st);
bool handle_restore(CompilerContext* ctx, Statement* st);
