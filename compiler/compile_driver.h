// The compile driver: one source file in, one .bsc file and one message out.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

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

// Follows a compile held in memory line by line, to read the tables the
// compiler has just filled (the diagnostics' symbol index).
struct CompileObserver {
    virtual ~CompileObserver() = default;
    // After each source line, the failing one included; ctx.line_number is its line.
    virtual void line_compiled(const CompilerContext& ctx) = 0;
    // Once the lines are done, before the end of the compile checks the program
    // as a whole and frees the tables.
    virtual void lines_done(const CompilerContext& ctx) = 0;
};
// Compiles a GB2312 source held in memory as compile_file does, but writes no
// file: the outcome is reported and kept (last_reported_message, the detail, the
// line table) as for a file. The observer may be null.
CompileMessage compile_in_memory(std::string_view source, CompileObserver* observer);

// The compiler keeps its state in globals: one compile at a time per process.
// Whoever compiles from more than one thread holds this lock for the whole
// compile, including the reading of its outcome and detail.
std::mutex& compiler_mutex();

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
