// SELECT CASE, CASE, CASE ELSE and END SELECT. A CASE holds one value; every
// branch ends with a jump to END SELECT's OP_ENDSELECT.
#include "compiler/block_stack.h"
#include "compiler/code_buffer.h"
#include "compiler/expression.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbols.h"

namespace {

// Ends the branch of the CASE at slot: the jump at its end, and its no-match
// jump now leads to the next test.
void end_case_branch(CompilerContext* ctx, int slot) {
    uint32_t end_of_branch = emit_forward_jump();
    BlockRecord& r = ctx->blocks[size_t(slot)];
    r.value2 = end_of_branch;
    patch_jump(r.address, code_position());
}

bool is_pending_exit(uint32_t kind) {
    return kind == BLOCK_EXIT_DO || kind == BLOCK_EXIT_FOR || kind == BLOCK_EXIT_IF;
}

} // namespace

bool handle_select_case(CompilerContext* ctx, Statement* st) {
    const char* text = statement_rest(st);
    text += skip_blanks(text, 0);
    std::string name;
    if (!scan_name(text, name)) return fail_with(MSG_SELECT_VARIABLE_MISSING);
    // A selector that begins with a variable's name selects on that variable.
    Operand* selector = find_variable(ctx, name);
    if (!selector) {
        selector = new_temp(ctx, TYPE_NUMBER);
        if (compile_expression(ctx, text, selector) != 2)
            return fail_with(MSG_SELECT_VARIABLE_MISSING);
    }
    push_block(ctx, BLOCK_SELECT, 0, selector->type);
    emit_op(OP_SELECT);
    emit_operand(ctx, *selector);
    return selector->type == TYPE_STRING ? fail_with(MSG_SELECT_VARIABLE_MISSING) : false;
}

bool handle_case(CompilerContext* ctx, Statement* st) {
    if (!innermost_block_is(ctx, {BLOCK_EXIT_IF, BLOCK_EXIT_FOR, BLOCK_EXIT_DO, BLOCK_SETTLED},
                            {BLOCK_SELECT, BLOCK_CASE}))
        return fail_with(MSG_SELECT);
    int found = int(ctx->blocks.size()) - 1;
    while (ctx->blocks[size_t(found)].kind != BLOCK_SELECT &&
           ctx->blocks[size_t(found)].kind != BLOCK_CASE)
        --found;
    if (ctx->blocks[size_t(found)].kind == BLOCK_CASE) end_case_branch(ctx, found);
    uint32_t selector_type = ctx->blocks[size_t(found)].value1;

    const char* text = statement_rest(st);
    text += skip_blanks(text, 0);
    std::string name;
    Operand* value = nullptr;
    if (scan_name(text, name)) value = find_variable(ctx, name);
    bool failed = false;
    if (!value) {
        value = new_temp(ctx, TYPE_NUMBER);
        failed = compile_expression(ctx, text, value) != 2;
    }
    push_block(ctx, BLOCK_CASE, emit_test(ctx, OP_CASEEQ, *value), selector_type);
    return failed ? fail_with(MSG_CASE_CONDITION) : false;
}

bool handle_case_else(CompilerContext* ctx, Statement*) {
    if (!innermost_block_is(ctx, {BLOCK_EXIT_IF, BLOCK_EXIT_DO, BLOCK_EXIT_FOR, BLOCK_SETTLED},
                            {BLOCK_CASE}))
        return fail_with(MSG_SELECT);
    end_case_branch(ctx, find_block(ctx, BLOCK_CASE));
    push_block(ctx, BLOCK_CASE_ELSE, 0);
    return false;
}

bool handle_end_select(CompilerContext* ctx, Statement*) {
    if (!innermost_block_is(ctx, {BLOCK_EXIT_IF, BLOCK_EXIT_DO, BLOCK_EXIT_FOR, BLOCK_SETTLED},
                            {BLOCK_CASE, BLOCK_CASE_ELSE}) ||
        ctx->blocks.size() < 2)
        return fail_with(MSG_SELECT);
    uint32_t target = code_position();
    int branches = 0;
    int slot = int(ctx->blocks.size()) - 1;
    for (; slot >= 0; --slot) {
        BlockRecord& r = ctx->blocks[size_t(slot)];
        if (r.kind == BLOCK_SELECT) break;
        if (r.kind == BLOCK_CASE) {
            // The last CASE without CASE ELSE after it: no match leads here.
            patch_jump(branches == 0 ? r.address : r.value2, target);
            r.kind = BLOCK_SETTLED;
            ++branches;
        } else if (r.kind == BLOCK_CASE_ELSE) {
            r.kind = BLOCK_SETTLED;
            ++branches;
        } else if (!is_pending_exit(r.kind) && r.kind != BLOCK_SETTLED) {
            return fail_with(MSG_SELECT);
        }
    }
    if (slot < 0 || slot + 1 >= int(ctx->blocks.size())) return fail_with(MSG_SELECT);
    ctx->blocks[size_t(slot)].kind = BLOCK_SETTLED;
    // CASE records were settled above; a record directly above the SELECT
    // CASE that was no CASE is one still standing.
    if (ctx->blocks[size_t(slot + 1)].kind != BLOCK_SETTLED) return fail_with(MSG_SELECT);
    settle_block_records(ctx, slot, target, int(ctx->blocks.size()) - slot);
    emit_op(OP_ENDSELECT);
    return false;
}
