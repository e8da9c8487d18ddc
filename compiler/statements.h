// Statement handlers. Each reads its statement from the statement's position
// (behind the keyword) and returns true on failure, with the message in g_errorCode.
#pragma once

#include "compiler_context.h"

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
