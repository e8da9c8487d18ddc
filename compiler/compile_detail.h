// The detail line of a refused compile: beside the numbered message, a sentence
// that names the token and the cause ("QUIT 是保留字"). Worked out only once a
// compile has failed, from the statement that failed and the compiler's tables,
// so the compile itself pays nothing for it.
#pragma once

#include <string>

#include "compiler/compile_messages.h"
#include "compiler/compiler_context.h"

// The innermost statement that failed (a handler's own compile_text statement
// rather than the IF or LET around it), kept by compile_statement.
void note_failed_statement(const Statement* st);
// Forgets the noted statement and the detail; at the start of every statement.
void forget_failed_statement();

// Sets the detail for the message the driver is about to show.
void explain_statement_failure(CompilerContext* ctx, CompileMessage message);
void explain_limit(CompilerContext* ctx, CompileMessage message);
void explain_variable_area(const CompilerContext* ctx);
void explain_open_block(const CompilerContext* ctx);
void explain_undefined(const std::string& name, bool label);
// The destination is a directory, a device or a FIFO (or a link to one).
void explain_destination_not_file();
// The output file could not be made or written; error_number is the errno.
void explain_destination_unwritable(int error_number);

// UTF-8; empty when the last compile succeeded or has nothing more to say.
const std::string& last_compile_detail();
void clear_compile_detail();
