/*
 * Runs a compile from source bytes to a program image. begin_compile reads the source, from a file
 * or the in-memory view. It then opens the replacing output file, sets up the tables and the code
 * and data buffers, and reserves the header. compile_line is called until state leaves
 * STATE_COMPILING. It splits each source line at colons and passes each statement through
 * parse_statement_head and its handler. finish_compile checks END, open blocks, constants and
 * references, writes the header and the file, and records names. release_compile frees everything.
 * Every reported failure is preceded by an explain_ call so its detail is ready. Buffers, tables
 * and the output file are globals, shared by one compile at a time.
 */
#include "compiler/compile_driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "compiler/bsc_file.h"
#include "compiler/code_buffer.h"
#include "compiler/compile_detail.h"
#include "compiler/compile_messages.h"
#include "compiler/line_table.h"
#include "compiler/scanners.h"
#include "compiler/statement_table.h"
#include "compiler/statements.h"
#include "compiler/symbol_file.h"
#include "compiler/symbols.h"
#include "platform/byte_file.h"
#include "platform/replacing_file.h"

// compile_statement reads this after the handler returns, so a handler can change it. While it is
// 1, temporaries taken by the statement are given back.
uint8_t g_releaseTemps = 1;

namespace {

// The output file lives from begin_compile to release_compile, which puts it in
// the destination's place: the program, or an empty file after a failed compile,
// so that no earlier program is left to be run. A destination that is a link
// keeps it; the file it names is replaced.
ReplacingFile g_outputFile;
// The source of compile_in_memory while it runs; no output file is opened then.
const std::string_view* g_memorySource = nullptr;

// Capacities run past each limit by STATEMENT_HEADROOM, or by one. The limits are tested only
// after a whole statement, by exceeded_limit.
bool set_up_tables(CompilerContext* ctx) {
    ctx->procs.resize(MAX_PROCS);
    ctx->labels.reserve(MAX_LABELS);
    ctx->blocks.reserve(MAX_BLOCKS + STATEMENT_HEADROOM);
    ctx->declares.reserve(MAX_DECLARES + STATEMENT_HEADROOM);
    ctx->constants.reserve(MAX_CONSTANTS + STATEMENT_HEADROOM);
    ctx->const_tables.reserve(MAX_CONST_TABLES + STATEMENT_HEADROOM);
    ctx->global_vars.reserve(MAX_GLOBAL_VARS + 1);
    ctx->global_arrays.reserve(MAX_GLOBAL_ARRAYS + 1);
    ctx->line.reset(new (std::nothrow) SourceLine);
    ctx->statement.reset(new (std::nothrow) Statement);
    return ctx->line && ctx->statement;
}

// A size of UINT32_MAX or more is refused because buffer positions are 32-bit. high is set to the
// size so source_line sees every byte. An empty in-memory source gets a zero-size buffer.
bool read_source(const std::string& path) {
    if (g_memorySource) {
        if (g_memorySource->size() >= UINT32_MAX) return false;
        uint32_t size = uint32_t(g_memorySource->size());
        if (!allocate_buffer(g_sourceBuffer, size)) return false;
        g_sourceBuffer.high = size;
        if (size) std::memcpy(g_sourceBuffer.bytes.get(), g_memorySource->data(), size);
        return true;
    }
    ByteFile source;
    if (path.empty() || !source.open_read(path)) return false;
    long size = source.size();
    if (size < 0 || uint64_t(size) >= UINT32_MAX) return false;
    if (!allocate_buffer(g_sourceBuffer, uint32_t(size))) return false;
    g_sourceBuffer.high = uint32_t(size);
    return source.read(g_sourceBuffer.bytes.get(), size_t(size));
}

// The limit that the statement just compiled passed, or -1.
int exceeded_limit(const CompilerContext* ctx) {
    const ProcRecord* p = ctx->current;
    if (ctx->table_overflow || p->variable_count >= MAX_VARIABLES || p->array_count >= MAX_ARRAYS ||
        p->temp.count >= MAX_TEMPS || p->fixup_count >= MAX_FIXUPS ||
        ctx->block_count >= MAX_BLOCKS)
        return MSG_TOO_DEEPLY_NESTED;
    if (ctx->declaration_count >= MAX_DECLARES) return MSG_TOO_MANY_DECLARATIONS;
    if (ctx->constant_count > MAX_CONSTANTS || ctx->const_table_count > MAX_CONST_TABLES)
        return MSG_TOO_MANY_CONSTANTS;
    return -1;
}

void fail_line(CompilerContext* ctx, CompileMessage message) {
    // The detail is worked out before report_message so it is there when the message is shown.
    explain_statement_failure(ctx, message);
    report_message(message, ctx->line_number);
    ctx->state = STATE_FAILED;
}

// Copies the text into the statement, at most 512 bytes.
void set_statement_text(Statement* st, const char* text) {
    size_t n = strnlen(text, LINE_CAPACITY - 1);
    std::memcpy(st->text.data(), text, n);
    st->text[n] = '\0';
}

// The names of the compiled program for its symbol file: every procedure's
// variables and arrays, then the shared ones.
void record_names(const CompilerContext* ctx) {
    // Main-program entries and unnamed procedures get the scope "-"; one-dimensional arrays record
    // 0 as their second extent.
    auto slot = [](const std::string& scope, const std::string& name, bool global,
                   uint16_t offset) {
        NamedSlot s;
        s.scope = scope;
        s.name = name;
        s.global = global;
        s.offset = offset;
        return s;
    };
    for (int p = 0; p < ctx->proc_count && p < int(ctx->procs.size()); ++p) {
        const ProcRecord& proc = ctx->procs[size_t(p)];
        const std::string scope = p == 0 || proc.name.empty() ? "-" : proc.name;
        for (int v = 0; v < proc.variable_count; ++v)
            if (!proc.variables[v].name.empty())
                g_symbolTable.variables.push_back(
                    slot(scope, proc.variables[v].name, false, proc.variables[v].offset));
        for (int a = 0; a < proc.array_count; ++a) {
            const ArrayRecord& array = proc.arrays[a];
            NamedSlot s = slot(scope, array.name, false, array.base);
            s.extent1 = array.extent1;
            s.extent2 = array.dimensions == 2 ? array.extent2 : 0;
            g_symbolTable.arrays.push_back(s);
        }
    }
    for (const Operand& v : ctx->global_vars)
        if (!v.name.empty()) g_symbolTable.variables.push_back(slot("-", v.name, true, v.offset));
    for (const ArrayRecord& array : ctx->global_arrays) {
        NamedSlot s = slot("-", array.name, true, array.base);
        s.extent1 = array.extent1;
        s.extent2 = array.dimensions == 2 ? array.extent2 : 0;
        g_symbolTable.arrays.push_back(s);
    }
    // finish_compile sets the line table's size and checksum just before calling this.
    g_symbolTable.bsc_size = g_lineTable.bsc_size;
    g_symbolTable.bsc_checksum = g_lineTable.bsc_checksum;
}
} // namespace

// Example: "C:\\games/Hero.v2.bsc" gives "Hero". A path ending in a separator, or a name starting
// with '.', gives empty, which begin_compile refuses.
std::string program_name_of(const std::string& path) {
    // Both separators count, so that Windows-style and native paths name alike.
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

void compile_reset_state() {
    g_errorCode = MSG_PARSE_ERROR;
    clear_last_reported();
    clear_compile_detail();
    g_lineTable = LineTable{};
    g_symbolTable = SymbolTable{};
    // An output file left open by an earlier compile is discarded, not committed.
    if (g_outputFile.is_open()) g_outputFile.discard();
    release_buffers();
    g_releaseTemps = 1;
}

CompileMessage compile_file(const std::string& source_path, const std::string& output_path) {
    compile_reset_state();
    std::unique_ptr<CompilerContext> ctx(new (std::nothrow) CompilerContext);
    if (!ctx) {
        report_message(MSG_OUT_OF_MEMORY, 0);
        return last_reported_message();
    }
    if (!begin_compile(ctx.get(), source_path, output_path)) return last_reported_message();
    while (ctx->state == STATE_COMPILING)
        compile_line(ctx.get());
    finish_compile(ctx.get());
    return last_reported_message();
}

CompileMessage compile_in_memory(std::string_view source, CompileObserver* observer) {
    compile_reset_state();
    // Runs on every return path, so a later file compile gets its source from disk and its
    // messages shown.
    struct Restore {
        ~Restore() {
            g_memorySource = nullptr;
            set_messages_quiet(false);
        }
    } restore;
    g_memorySource = &source;
    set_messages_quiet(true);
    std::unique_ptr<CompilerContext> ctx(new (std::nothrow) CompilerContext);
    if (!ctx) {
        report_message(MSG_OUT_OF_MEMORY, 0);
        return last_reported_message();
    }
    // Only the program name comes from "PROGRAM.bsc"; with g_memorySource set, no output file is
    // opened or written.
    if (!begin_compile(ctx.get(), "memory", "PROGRAM.bsc")) return last_reported_message();
    while (ctx->state == STATE_COMPILING) {
        compile_line(ctx.get());
        if (observer) observer->line_compiled(*ctx);
    }
    // The observer sees each line as it is compiled, then the finished context once, before
    // finish_compile releases it.
    if (observer) observer->lines_done(*ctx);
    finish_compile(ctx.get());
    return last_reported_message();
}

std::mutex& compiler_mutex() {
    static std::mutex lock;
    return lock;
}

bool begin_compile(CompilerContext* ctx, const std::string& source_path,
                   const std::string& output_path) {
    g_errorCode = MSG_PARSE_ERROR;
    g_releaseTemps = 1;
    release_buffers();
    ctx->program_name = program_name_of(output_path);
    // An output path with no program name fails without any message.
    if (ctx->program_name.empty()) return false;
    if (!read_source(source_path)) {
        // Each failure from here calls release_compile, whose commit puts the output file, empty
        // or not, in the destination's place.
        release_compile(ctx);
        report_message(MSG_CANNOT_OPEN_SOURCE, 0);
        return false;
    }
    if (!g_memorySource && !g_outputFile.open(output_path)) {
        // errno is read at once, before later calls can change it.
        int error_number = errno;
        if (g_outputFile.error() == SaveError::not_a_file)
            explain_destination_not_file();
        else
            explain_destination_unwritable(error_number);
        release_compile(ctx);
        report_message(MSG_CHOOSE_DESTINATION, 0);
        return false;
    }
    if (!set_up_tables(ctx) || !allocate_buffer(g_codeBuffer, CODE_BUFFER_SIZE)) {
        release_compile(ctx);
        report_message(MSG_OUT_OF_MEMORY, 0);
        return false;
    }
    ctx->line_number = 0;
    ctx->block_count = 0;
    ctx->declaration_count = 0;
    ctx->label_count = 0;
    ctx->constant_count = 0;
    ctx->const_table_count = 0;
    ctx->next_proc_number = 1024;
    ctx->end_count = 0;
    ctx->declarations_flag = 1;
    ctx->state = STATE_COMPILING;
    // The code buffer starts past the header. The data pointer is recorded as a pending reference
    // at that spot, and the second seek moves 5 bytes on, which leaves room for the value patched
    // there when the compile ends.
    seek_buffer(BUFFER_CODE, BSC_HEADER_SIZE, 0);
    add_pending(ctx, REF_DATA_POINTER, {}, 0);
    seek_buffer(BUFFER_CODE, 5, 1);
    if (!allocate_buffer(g_dataBuffer, DATA_BUFFER_SIZE)) {
        release_compile(ctx);
        report_message(MSG_OUT_OF_MEMORY, 0);
        return false;
    }
    ctx->current = new_proc_record(ctx);
    if (!ctx->current) {
        release_compile(ctx);
        report_message(MSG_FUNCTION_SETUP, 0);
        return false;
    }
    return true;
}

// Blank lines are skipped but still counted, so line_number matches the source. It returns 2 when
// only blanks remained, 1 when this line was the last, and 0 otherwise. The stored text starts at
// its first nonblank.
int next_source_line(CompilerContext* ctx) {
    SourceLine* line = ctx->line.get();
    char buffer[LINE_CAPACITY];
    int start;
    for (;;) {
        read_source_line(buffer, LINE_CAPACITY);
        start = skip_blanks(buffer, 0);
        if (buffer[start]) break;
        if (source_at_end()) return 2;
        ++ctx->line_number;
    }
    std::strcpy(line->text.data(), buffer + start);
    line->position = 0;
    line->statement_end = 0;
    ++ctx->line_number;
    return source_at_end() ? 1 : 0;
}

void compile_line(CompilerContext* ctx) {
    int read = next_source_line(ctx);
    if (read == 2) {
        ctx->state = STATE_EXHAUSTED;
        return;
    }
    if (read == 1) ctx->state = STATE_EXHAUSTED;
    SourceLine* line = ctx->line.get();
    Statement* st = ctx->statement.get();
    st->element = 0;
    // The line's code position is marked before any of its code is emitted, so the line table maps
    // that code back to this line.
    mark_line(code_position(), ctx->line_number);
    for (bool first = true;; first = false) {
        forget_failed_statement();
        st->parsed = 0;
        st->position = 0;
        const char* at = line->text.data() + line->position;
        // "REM " takes the rest of the line, colons included, as a single statement.
        if (upper(at[0]) == 'R' && upper(at[1]) == 'E' && upper(at[2]) == 'M' && at[3] == ' ') {
            set_statement_text(st, at);
            line->statement_end = uint16_t(std::strlen(st->text.data()));
        } else {
            std::string item;
            line->statement_end = uint16_t(extract_item(at, item, ":\n"));
            // An empty item, from a leading colon or from "::", fails without a noted statement.
            if (item.empty()) {
                fail_line(ctx, MSG_PARSE_ERROR);
                return;
            }
            set_statement_text(st, item.c_str());
        }
        line->position = uint16_t(line->position + line->statement_end);
        line->position = uint16_t(skip_blanks(line->text.data(), line->position));
        if (line->text[line->position] == ':') {
            line->position = uint16_t(skip_blanks(line->text.data(), line->position + 1));
            // A first statement followed only by a colon gets the colon back, so
            // parse_statement_head sees "NAME:" as a label.
            if (first && !line->text[line->position]) {
                size_t n = std::strlen(st->text.data());
                if (n + 1 < LINE_CAPACITY) {
                    st->text[n] = ':';
                    st->text[n + 1] = '\0';
                }
            }
        }
        if (compile_statement(ctx, st)) {
            fail_line(ctx, g_errorCode);
            return;
        }
        // The main program's area can pass its limit without stopping the compile; the first line
        // where that happens is kept for explain_variable_area.
        if (ctx->area_passed_line == 0 && ctx->procs[0].variable_size > MAX_VAR_MEMORY)
            ctx->area_passed_line = ctx->line_number;
        int limit = exceeded_limit(ctx);
        if (limit >= 0) {
            explain_limit(ctx, CompileMessage(limit));
            report_message(CompileMessage(limit), ctx->line_number);
            ctx->state = STATE_FAILED;
            return;
        }
        char next = line->text[line->position];
        if (next == '\0' || next == '\n') {
            line->position = 0;
            st->position = 0;
            return;
        }
        // Any other character is the start of the next statement on the same line.
        st->element = 0;
    }
}

bool compile_statement(CompilerContext* ctx, Statement* st) {
    // Returns true on failure, with g_errorCode set by the parser or handler; a keyword without a
    // handler fails here too.
    if ((!st->parsed && parse_statement_head(ctx, st)) || !st->handler) {
        note_failed_statement(st);
        return true;
    }
    if (!ctx->declarations_flag && st->number != ST_DIM && st->number != ST_DECLARE)
        ctx->declarations_flag = 1;
    ProcRecord* proc = ctx->current;
    TempState saved = save_temps(ctx);
    // FOR keeps its temporaries past the statement, and SUB, FUNCTION and their ENDs change the
    // procedure.
    bool keeps = st->number == ST_FOR || st->number == ST_SUB || st->number == ST_FUNCTION ||
                 st->number == ST_END_SUB || st->number == ST_END_FUNCTION;
    g_releaseTemps = keeps ? 0 : 1;
    if (st->handler(ctx, st)) {
        note_failed_statement(st);
        return true;
    }
    // Temporaries are restored only within the procedure they were saved in; a handler that
    // switched ctx->current keeps them.
    if (g_releaseTemps == 1 && ctx->current == proc) restore_temps(ctx, saved);
    g_releaseTemps = 1;
    return false;
}

bool compile_text(CompilerContext* ctx, const char* text) {
    // A fresh Statement lets a handler compile text without overwriting ctx->statement, which
    // still holds the line's own statement.
    std::unique_ptr<Statement> st(new (std::nothrow) Statement);
    if (!st) {
        g_errorCode = MSG_OUT_OF_MEMORY;
        return true;
    }
    set_statement_text(st.get(), text);
    return compile_statement(ctx, st.get());
}

bool parse_statement_head(CompilerContext* ctx, Statement* st) {
    // Parsing twice is a no-op, so callers may parse ahead of compile_statement.
    if (st->parsed) return false;
    char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    st->position = uint16_t(pos);
    // An empty or blank statement compiles as a comment.
    if (!text[pos] || text[pos] == '\n' || text[pos] == '\r') {
        st->handler = handle_rem;
        st->number = 0;
        st->parsed = 1;
        return false;
    }
    // A label: digits before the statement, or a name alone with its colon.
    enum { EMPTY, NAME, DIGITS } scan = EMPTY;
    int i = pos;
    for (;; ++i) {
        char c = text[i];
        if (is_letter(c)) {
            if (scan == DIGITS) break;
            scan = NAME;
        } else if (is_digit(c)) {
            if (scan != NAME) scan = DIGITS;
        } else if (c != '_') {
            break;
        }
    }
    char end = text[i];
    bool terminator = end == '\0' || end == '\n' || end == '\r' || end == ' ' || end == ':';
    // Digits end a label when a blank, colon, line end or letter follows. Example: "10PRINT"
    // defines label "10" and compiles PRINT; "10.5" is no label.
    if (scan == DIGITS && (terminator || is_letter(end))) {
        if (!define_label(ctx, std::string(text + pos, size_t(i - pos)))) return true;
        pos = skip_blanks(text, i);
    } else if (scan == NAME && end == ':') {
        std::string name;
        for (int k = pos; k < i; ++k)
            name += upper(text[k]);
        if (!define_label(ctx, name)) return true;
        st->handler = handle_rem;
        st->number = 0;
        st->parsed = 1;
        return false;
    }
    st->position = uint16_t(pos);
    // A comment runs from the first apostrophe outside quotes.
    bool quoted = false;
    st->comment = -1;
    for (int k = pos; text[k]; ++k) {
        if (text[k] == '"')
            quoted = !quoted;
        else if (text[k] == '\'' && !quoted) {
            // Ending the text at the apostrophe hides the comment from every handler; quotes
            // toggle, so an apostrophe inside a string stays.
            text[k] = '\0';
            st->comment = k;
            break;
        }
    }
    st->handler = nullptr;
    st->number = 0;
    int start = skip_blanks(text, pos);
    if (text[start]) {
        int length = find_statement(ctx, st, text, start, &st->handler);
        if (length < 0) {
            g_errorCode = MSG_PARSE_ERROR;
            return true;
        }
        // A procedure call keeps its number in the position.
        if (st->handler != handle_procedure_call) st->position = uint16_t(start + length);
    }
    if (!st->handler) {
        g_errorCode = MSG_PARSE_ERROR;
        return true;
    }
    st->parsed = 1;
    return false;
}

void finish_compile(CompilerContext* ctx) {
    // Code is closed and the main program's temporary offsets are fixed even for a failed compile,
    // before the failure check.
    emit_op(OP_ENDPROG);
    ProcRecord* main = &ctx->procs[0];
    apply_temp_fixups(main);
    // A failure already shown stays the one message of the compile.
    if (ctx->state != STATE_FAILED && ctx->current->variable_size > MAX_VAR_MEMORY) {
        explain_variable_area(ctx);
        report_message(MSG_PROGRAM_TOO_LARGE, 0);
        ctx->state = STATE_FAILED;
    }
    if (ctx->state == STATE_FAILED) {
        release_compile(ctx);
        return;
    }
    int line = 0;
    // The checks run in order, and only the first that fails reports; success needs an END, no
    // open block, the constants laid out and every reference resolved.
    if (ctx->end_count == 0) {
        report_message(MSG_END_MISSING, 0);
    } else if (ctx->block_count != 0) {
        explain_open_block(ctx);
        report_message(MSG_UNMATCHED_BLOCK, 0);
    } else if (!layout_constants(ctx)) {
        report_message(MSG_CODE_TOO_LARGE, 0);
    } else {
        PendingRef unresolved{};
        bool resolved = resolve_references(ctx, &line, &unresolved);
        write_header(ctx);
        // Writes past the buffer's end were dropped and flagged, so the one overflow check covers
        // the whole image.
        if (g_codeBuffer.overflow) {
            report_message(MSG_CODE_TOO_LARGE, 0);
        } else if (!resolved) {
            explain_undefined(unresolved.name, unresolved.sort == REF_LABEL);
            report_message(MSG_UNDEFINED_FUNCTION, line);
        } else if (!g_memorySource &&
                   (!g_outputFile.write(g_codeBuffer.bytes.get(), g_codeBuffer.high) ||
                    !g_outputFile.commit())) {
            explain_destination_unwritable(errno);
            report_message(MSG_CHOOSE_DESTINATION, 0);
        } else {
            // Size and checksum are of exactly the bytes written; record_names copies them into
            // the symbol table.
            g_lineTable.bsc_size = g_codeBuffer.high;
            g_lineTable.bsc_checksum = bsc_checksum(g_codeBuffer.bytes.get(), g_codeBuffer.high);
            record_names(ctx);
            report_message(MSG_SUCCESS, 0);
        }
    }
    release_compile(ctx);
}

void release_compile(CompilerContext* ctx) {
    // Commits whatever the output file holds. After a failure nothing was written, so the
    // destination is replaced by an empty file.
    g_outputFile.commit();
    release_buffers();
    recycle_proc_tables(ctx);
    ctx->procs.clear();
    ctx->line.reset();
    ctx->statement.reset();
}
