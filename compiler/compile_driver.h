// The compile driver: one source file in, one .bsc file and one message out.
#pragma once

#include <string>

#include "compiler/compile_messages.h"
#include "compiler/compiler_context.h"

// Compiles the source into the output file and shows the outcome with
// show_message: "编译成功!" or the first error. Gives the message shown
// (MSG_SUCCESS when the file was written).
CompileMessage compile_file(const std::string& source_path, const std::string& output_path);
// Puts the compiler's state back as the process started it: the error code and
// the last message shown with its detail, the line table, the buffers, the
// temporaries' release flag and the output file (an unfinished one is
// discarded). Every compile_file starts with it.
void compile_reset_state();

bool begin_compile(CompilerContext* ctx, const std::string& source_path,
                   const std::string& output_path);
void compile_line(CompilerContext* ctx);
bool compile_statement(CompilerContext* ctx, Statement* st);
// Compiles a text that a handler built as a statement of its own.
bool compile_text(CompilerContext* ctx, const char* text);
bool parse_statement_head(CompilerContext* ctx, Statement* st);
void finish_compile(CompilerContext* ctx);
void release_compile(CompilerContext* ctx);
// 0 a line was read, 1 it was the last, 2 no line left.
int next_source_line(CompilerContext* ctx);
// The file name of a path without its folder and extension.
std::string program_name_of(const std::string& path);

// Cleared by the handlers that keep their temporaries (FOR, SUB, FUNCTION and
// their ends) so that compile_statement does not give them back.
extern uint8_t g_releaseTemps;
