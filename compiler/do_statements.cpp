// DO ... LOOP with the condition at the top, at the bottom or nowhere, EXIT DO,
// and WHILE ... WEND. Each condition goes into a numeric temporary whose test
// skips the OP_JMP after it.
#include "compiler/block_stack.h"
#include "compiler/code_buffer.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"

namespace {

// The condition is whatever follows the keyword, with blanks skipped.
const char* condition_text(const Statement* st) {
    const char* text = statement_rest(st);
    return text + skip_blanks(text, 0);
}

bool do_with_condition(CompilerContext* ctx, Statement* st, uint8_t opcode, uint32_t kind) {
    // The loop top is taken before the condition code, so the back jump emitted at LOOP runs the
    // test again.
    uint32_t top = code_position();
    Operand* temp = compile_condition(ctx, condition_text(st));
    if (!temp) return fail_with(MSG_CONDITION_NOT_NUMBER);
    // The record keeps the test's jump in address, to be sent past the loop later, and the loop
    // top in value1.
    push_block(ctx, kind, emit_test(ctx, opcode, *temp), top);
    return false;
}

bool loop_with_condition(CompilerContext* ctx, Statement* st, uint8_t opcode) {
    // LOOP WHILE and LOOP UNTIL close only a plain DO whose record is the top of the block stack.
    BlockRecord* top = top_block(ctx);
    if (!top || top->kind != BLOCK_DO) return fail_with(MSG_DO);
    uint32_t loop_top = top->address;
    Operand* temp = compile_condition(ctx, condition_text(st));
    if (!temp) return fail_with(MSG_CONDITION_NOT_NUMBER);
    emit_op(opcode);
    emit_operand(ctx, *temp);
    // The jump back to the top follows the test, which skips it when the loop is left.
    emit_jump_to(loop_top);
    pop_block(ctx);
    return false;
}

} // namespace

bool handle_do(CompilerContext* ctx, Statement*) {
    // A plain DO only records the loop top, and the matching LOOP decides how the loop ends.
    push_block(ctx, BLOCK_DO, code_position());
    return false;
}

bool handle_do_while(CompilerContext* ctx, Statement* st) {
    return do_with_condition(ctx, st, OP_DOWHILE, BLOCK_DO_WHILE);
}
bool handle_do_until(CompilerContext* ctx, Statement* st) {
    return do_with_condition(ctx, st, OP_DOUNTIL, BLOCK_DO_UNTIL);
}

bool handle_loop(CompilerContext* ctx, Statement*) {
    // A plain DO with only EXIT DO or settled records above it is closed by an unconditional jump
    // back to its top.
    if (innermost_block_is(ctx, {BLOCK_EXIT_DO, BLOCK_SETTLED}, {BLOCK_DO})) {
        uint32_t back = emit_forward_jump();
        uint32_t after = code_position();
        while (top_block(ctx)->kind != BLOCK_DO) {
            // Each EXIT DO jump goes to after, the position behind the back jump, so it leaves the
            // loop.
            if (top_block(ctx)->kind == BLOCK_EXIT_DO) patch_jump(top_block(ctx)->address, after);
            pop_block(ctx);
        }
        patch_jump(back, top_block(ctx)->address);
        pop_block(ctx);
        return false;
    }
    BlockRecord* top = top_block(ctx);
    if (!top || (top->kind != BLOCK_DO_WHILE && top->kind != BLOCK_DO_UNTIL))
        return fail_with(MSG_DO_LOOP);
    BlockRecord loop = *top;
    pop_block(ctx);
    // The back jump goes to value1, before the condition, and the test's exit jump is then patched
    // to the position behind it.
    uint32_t back = emit_forward_jump();
    patch_jump(loop.address, code_position());
    patch_jump(back, loop.value1);
    return false;
}

bool handle_loop_while(CompilerContext* ctx, Statement* st) {
    return loop_with_condition(ctx, st, OP_LOOPWHILE);
}
bool handle_loop_until(CompilerContext* ctx, Statement* st) {
    return loop_with_condition(ctx, st, OP_LOOPUNTIL);
}

bool handle_exit_do(CompilerContext* ctx, Statement*) {
    if (find_block(ctx, BLOCK_DO) < 0) return fail_with(MSG_EXIT_DO_WITHOUT_DO);
    // EXIT DO needs a DO somewhere on the stack; its record keeps the forward jump that LOOP
    // patches.
    push_block(ctx, BLOCK_EXIT_DO, emit_forward_jump());
    return false;
}

bool handle_while(CompilerContext* ctx, Statement* st) {
    // The record is pushed with address 0 and the loop top in value1; address is filled in through
    // the slot index once the test has been emitted.
    int slot = push_block(ctx, BLOCK_WHILE, 0, code_position());
    Operand* temp = compile_condition(ctx, condition_text(st));
    if (!temp) return fail_with(MSG_CONDITION_NOT_NUMBER);
    ctx->blocks[size_t(slot)].address = emit_test(ctx, OP_WHILE, *temp);
    return false;
}

bool handle_wend(CompilerContext* ctx, Statement*) {
    if (!innermost_block_is(ctx, {BLOCK_EXIT_IF, BLOCK_EXIT_FOR, BLOCK_EXIT_DO, BLOCK_SETTLED},
                            {BLOCK_WHILE}))
        return fail_with(MSG_WHILE);
    int slot = find_block(ctx, BLOCK_WHILE);
    BlockRecord loop = ctx->blocks[size_t(slot)];
    // Jumping back to value1 evaluates the condition again.
    emit_jump_to(loop.value1);
    uint32_t after = code_position();
    patch_jump(loop.address, after);
    // The WHILE record is marked settled instead of popped, and settle_block_records receives the
    // slot, the position after the loop and the number of records from the slot to the top: slot 3
    // of 5 records gives 2.
    ctx->blocks[size_t(slot)].kind = BLOCK_SETTLED;
    settle_block_records(ctx, slot, after, int(ctx->blocks.size()) - slot);
    return false;
}
