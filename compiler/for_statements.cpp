// FOR, NEXT and EXIT FOR. The loop top lies before the limit and step code, so
// both are evaluated anew on every pass.
#include "compiler/block_stack.h"
#include "compiler/code_buffer.h"
#include "compiler/expression.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbol_file.h"
#include "compiler/symbols.h"

namespace {

// Everything of FOR but the giving back of its temporaries.
bool compile_for(CompilerContext* ctx, const char* text, Operand* step) {
    int pos = skip_blanks(text, 0);
    std::string target;
    int length = extract_item(text + pos, target, "=");
    // True means failure here, and any malformed part ends the statement with an error.
    if (target.empty()) return true;
    std::string name;
    // The target must be a single name, so an element such as "a(1)" is refused.
    if (scan_name(target.c_str(), name) != int(target.size())) return true;
    Operand* var = find_variable(ctx, name);
    // An existing target must be a numeric, non-constant variable, and an unknown name becomes a
    // new variable.
    if (var && (var->type != TYPE_NUMBER || is_constant_operand(var))) return true;
    if (!var) var = new_variable(ctx, name);
    pos += length;
    pos += skip_separator(text, pos);

    std::string start;
    int to = copy_until_word_at(text + pos, "TO", start);
    // The start value is compiled straight into the loop variable, and the two characters of "TO"
    // are skipped after it.
    if (to < 0 || compile_expression(ctx, start.c_str(), var) != 2) return true;
    pos = skip_blanks(text, pos + to + 2);

    std::string limit_text;
    int step_at = copy_until_word_at(text + pos, "STEP", limit_text);
    // Without STEP, the whole rest is the limit.
    if (step_at < 0) limit_text = text + pos;
    Operand* limit = new_temp(ctx, TYPE_NUMBER);
    // The block keeps the address before the limit code, the variable's number and the step
    // temporary's offset for NEXT.
    int slot = push_block(ctx, BLOCK_FOR, code_position(), var->number, step->offset);
    if (compile_expression(ctx, limit_text.c_str(), limit) != 2) return true;

    const char* step_text = "";
    // STEP is four characters long, and an empty text after it counts as no step.
    if (step_at >= 0) step_text = text + skip_blanks(text, pos + step_at + 4);
    // Without a step, the step temporary gets 1.
    if (!*step_text) {
        Operand one;
        one.kind = KIND_IMMEDIATE;
        one.value = 1;
        emit_op(OP_MOV);
        emit_word(MARK_NUMBER);
        emit_operand(ctx, one);
        emit_operand(ctx, *step);
    } else if (compile_expression(ctx, step_text, step) != 2) {
        return true;
    }
    emit_op(OP_FORTEST);
    emit_operand(ctx, *var);
    emit_operand(ctx, *limit);
    emit_operand(ctx, *step);
    // The forward jump after FORTEST is kept in value3, so NEXT can patch it to the address after
    // the loop.
    ctx->blocks[size_t(slot)].value3 = emit_forward_jump();
    return false;
}

} // namespace

bool handle_for(CompilerContext* ctx, Statement* st) {
    // The step temporary stays for the rest of the procedure; the limit and
    // what the expressions took are free again after the statement.
    Operand* step = new_temp(ctx, TYPE_NUMBER);
    // The temporaries are saved after the step temporary is taken, so restoring them keeps the
    // step.
    TempState saved = save_temps(ctx);
    bool failed = compile_for(ctx, statement_rest(st), step);
    restore_temps(ctx, saved);
    // Every failure of the statement is reported as a non-numeric condition.
    return failed ? fail_with(MSG_CONDITION_NOT_NUMBER) : false;
}

bool handle_next(CompilerContext* ctx, Statement* st) {
    // Only pending exits and settled records may lie above the FOR.
    if (!innermost_block_is(ctx, {BLOCK_EXIT_DO, BLOCK_EXIT_FOR, BLOCK_EXIT_IF, BLOCK_SETTLED},
                            {BLOCK_FOR}))
        return fail_with(MSG_NEXT_WITHOUT_FOR);
    const char* text = st->text.data();
    std::string name;
    if (!scan_name(text + skip_blanks(text, st->position), name))
        return fail_with(MSG_NEXT_WITHOUT_FOR);
    Operand* var = find_variable(ctx, name);
    if (!var) return fail_with(MSG_NEXT_WITHOUT_FOR);
    int slot = find_block(ctx, BLOCK_FOR);
    BlockRecord loop = ctx->blocks[size_t(slot)];
    // The NEXT variable must be the loop's own variable.
    if (loop.value1 != var->number) return fail_with(MSG_NEXT_WITHOUT_FOR);

    g_symbolTable.sites.push_back({code_position(), name, 0, 0});
    // The step is added to the variable, then control jumps back to the loop top, where the limit
    // and step are evaluated again.
    emit_op(OP_ADDTO);
    emit_temp_offset(ctx, uint16_t(loop.value2));
    emit_operand(ctx, *var);
    emit_jump_to(loop.address);
    uint32_t after = code_position();
    // The jump after FORTEST now leads past the loop.
    patch_jump(loop.value3, after);
    close_block(ctx, slot, BLOCK_EXIT_FOR, after);
    return false;
}

bool handle_exit_for(CompilerContext* ctx, Statement*) {
    if (find_block(ctx, BLOCK_FOR) < 0) return fail_with(MSG_EXIT_FOR_WITHOUT_FOR);
    // Any open FOR, however deep, allows EXIT FOR. Its forward jump is kept as an EXIT FOR record
    // above the loop.
    push_block(ctx, BLOCK_EXIT_FOR, emit_forward_jump());
    return false;
}
