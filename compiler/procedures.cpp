// DECLARE, SUB, FUNCTION, their ends, and DEF FN. A procedure is compiled in
// place, with a jump around its body, while its own record is current.
#include <cstdio>

#include "compiler/block_stack.h"
#include "compiler/builtins.h"
#include "compiler/code_buffer.h"
#include "compiler/compile_driver.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbols.h"

namespace {

constexpr int MAX_PARAMETERS = 10;

// One letter per parameter in the pattern a definition is compared with its DECLARE by: 'c' for a
// string name, 'n' for any other, so (A, B$) gives "nc".
char type_letter(const std::string& name) {
    return type_of_name(name) == TYPE_STRING ? 'c' : 'n';
}

// The parameter list from pos (behind its '('): names separated by commas up
// to ')'. Each name goes to declare; 0 when the list is well formed, else the
// failure: 1 a missing name, 2 a bad separator, 3 too many parameters.
template <typename Declare>
int parameter_list(const char* text, int pos, std::string& pattern, Declare declare) {
    pos = skip_blanks(text, pos);
    // An empty list "()" succeeds with an empty pattern.
    if (text[pos] == ')') return 0;
    for (;;) {
        std::string name;
        pos = skip_blanks(text, pos);
        int length = scan_name(text + pos, name);
        if (!length) return 1;
        // Checked before appending, so an eleventh name fails with ten letters already in the
        // pattern.
        if (int(pattern.size()) == MAX_PARAMETERS) return 3;
        pattern += type_letter(name);
        declare(name);
        pos = skip_blanks(text, pos + length);
        if (text[pos] == ')') return 0;
        if (text[pos] != ',') return 2;
        ++pos;
    }
}

bool define_procedure(CompilerContext* ctx, Statement* st, bool function) {
    // With the flag cleared, handle_declare refuses every DECLARE until something sets it again.
    ctx->declarations_flag = 0;
    if (ctx->proc_count >= MAX_PROCS) return fail_with(MSG_TOO_MANY_PROCEDURES);
    ProcRecord* proc = new_proc_record(ctx);
    if (!proc) return fail_with(MSG_OUT_OF_MEMORY);
    // The new record is made current before any check, so the variables made below go into it.
    ctx->current = proc;
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    std::string name;
    int length = scan_name(text + pos, name);
    if (!length) return fail_with(MSG_BAD_FUNCTION_NAME);
    if (name_in_use(ctx, name, NAME_PROCEDURE))
        return fail_with(function ? MSG_DUPLICATE_FUNCTION : MSG_FUNCTION_IS_BUILTIN);
    proc->name = name;
    BlockRecord* top = top_block(ctx);
    // Refused while the innermost open block is a SUB or FUNCTION.
    if (top && (top->kind == BLOCK_SUB || top->kind == BLOCK_FUNCTION))
        return fail_with(MSG_NESTED_FUNCTION);
    if (function) {
        // Result 2 marks a string function and 1 a numeric one, as handle_declare sets them; the
        // variable of the function's own name is what a DEF FN body assigns to.
        proc->result = type_of_name(name) == TYPE_STRING ? 2 : 1;
        new_variable(ctx, name);
    }
    // The jump carries execution past the body; entry is the first byte behind it, and the block
    // keeps the jump's address for end_procedure to patch.
    uint32_t around = emit_forward_jump();
    proc->entry = code_position();
    push_block(ctx, function ? BLOCK_FUNCTION : BLOCK_SUB, around);

    pos += length;
    // A FUNCTION needs '(' after blanks; a SUB only needs some character behind its name, which is
    // skipped as though it were '('.
    if (function) {
        pos = skip_blanks(text, pos);
        if (text[pos] != '(') return fail_with(MSG_BAD_FUNCTION_NAME);
    } else if (!text[pos]) {
        return fail_with(MSG_BAD_FUNCTION_NAME);
    }
    // A SUB takes the character after its name as the '(' unseen.
    int failure = parameter_list(text, pos + 1, proc->params,
                                 [&](const std::string& param) { new_variable(ctx, param); });
    proc->param_count = int(proc->params.size());
    if (failure == 3) return fail_with(MSG_TOO_MANY_PARAMETERS);
    if (failure == 2) return fail_with(function ? MSG_BAD_FUNCTION_NAME : MSG_OUT_OF_MEMORY);
    if (failure) return fail_with(MSG_BAD_FUNCTION_NAME);

    // A definition compiles only after at least one DECLARE; among the kept DECLAREs only one of
    // the same name with another pattern is refused, so "SUB P(A)" after "DECLARE SUB P(A$)"
    // fails, "n" not being "c".
    if (ctx->declaration_count == 0) return fail_with(MSG_DEFINITION_UNLIKE_DECLARATION);
    for (const DeclareRecord& d : ctx->declares)
        if (d.name == name && d.params != proc->params)
            return fail_with(MSG_DEFINITION_UNLIKE_DECLARATION);
    return false;
}

bool end_procedure(CompilerContext* ctx, uint32_t kind) {
    BlockRecord* top = top_block(ctx);
    // The innermost open block must be the kind being ended.
    if (!top || top->kind != kind) return fail_with(MSG_PARSE_ERROR);
    emit_op(OP_RETPROC);
    // The jump around the body now lands right behind the OP_RETPROC.
    patch_jump(top->address, code_position());
    pop_block(ctx);
    apply_temp_fixups(ctx->current);
    // Compiling returns to the main program's record, procs[0], and it is that record's variable
    // size that is checked.
    ctx->current = &ctx->procs[0];
    if (ctx->current->variable_size > MAX_VAR_MEMORY) return fail_with(MSG_PROGRAM_TOO_LARGE);
    return false;
}

} // namespace

bool handle_declare(CompilerContext* ctx, Statement* st) {
    if (!ctx->declarations_flag) {
        std::printf("line:%d you cann't delcare here!\n", ctx->line_number);
        std::fflush(stdout);
        return fail_with(MSG_PARSE_ERROR);
    }
    DeclareRecord d;
    // Numbers start at 2048 and follow the order of declarations: the third DECLARE gets 2050.
    d.number = uint16_t(2048 + ctx->declaration_count);
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    std::string word;
    pos += scan_name(text + pos, word);
    if (word == "SUB")
        d.result = 0;
    else if (word == "FUNCTION")
        d.result = 1;
    else
        return fail_with(MSG_PARSE_ERROR);
    pos = skip_blanks(text, pos);
    int length = scan_name(text + pos, d.name);
    if (!length) return fail_with(MSG_DECLARATION);
    if (name_in_use(ctx, d.name, NAME_PROCEDURE)) return fail_with(MSG_FUNCTION_IS_BUILTIN);
    for (const DeclareRecord& other : ctx->declares)
        if (other.name == d.name) return fail_with(MSG_ALREADY_DECLARED);
    // A FUNCTION with a string name returns kind 2, matching define_procedure.
    if (d.result == 1 && type_of_name(d.name) == TYPE_STRING) d.result = 2;
    pos = skip_blanks(text, pos + length);
    if (text[pos] != '(') return fail_with(MSG_DECLARATION);
    // The parameters only build the pattern; no variables are made.
    int failure = parameter_list(text, pos + 1, d.params, [](const std::string&) {});
    if (failure == 3) return fail_with(MSG_TOO_MANY_PARAMETERS);
    if (failure) return fail_with(MSG_DECLARATION);
    d.param_count = int(d.params.size());
    // Without spare capacity the record is dropped and table_overflow set; the count still rises,
    // so later numbers keep their places.
    if (ctx->declares.size() < ctx->declares.capacity())
        ctx->declares.push_back(d);
    else
        ctx->table_overflow = true;
    ++ctx->declaration_count;
    return false;
}

bool handle_sub(CompilerContext* ctx, Statement* st) {
    return define_procedure(ctx, st, false);
}
bool handle_function(CompilerContext* ctx, Statement* st) {
    return define_procedure(ctx, st, true);
}
bool handle_end_sub(CompilerContext* ctx, Statement*) {
    return end_procedure(ctx, BLOCK_SUB);
}
bool handle_end_function(CompilerContext* ctx, Statement*) {
    return end_procedure(ctx, BLOCK_FUNCTION);
}

bool handle_def(CompilerContext* ctx, Statement* st) {
    const char* text = st->text.data();
    text += skip_blanks(text, st->position);
    if (upper(text[0]) != 'F' || upper(text[1]) != 'N') return fail_with(MSG_TOO_MANY_DIMENSIONS);
    std::string header;
    int equals = copy_until_word_at(text, "=", header);
    if (equals < 0) return fail_with(MSG_BAD_FUNCTION_NAME);
    // The definition becomes three statements: for "DEF FNA(X) = X * 2" the header before "="
    // gives "FUNCTION FNA(X) ", then the current record's name and the text from "=" on give "FNA=
    // X * 2", then "end function" closes it; any failure returns true at once.
    if (compile_text(ctx, ("FUNCTION " + header).c_str())) return true;
    if (compile_text(ctx, (ctx->current->name + (text + equals)).c_str())) return true;
    return compile_text(ctx, "end function");
}
