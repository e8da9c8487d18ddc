/*
 * Keeps the compiler's stack of block records and the jump code that block statements share. A
 * statement that opens a block pushes a record. One that leaves it early pushes an exit record
 * holding the address of its forward jump. The closing statement finds its opener with find_block
 * and calls close_block, which turns that block's exit records into patch records;
 * settle_block_records then writes the target into each and compacts the stack. Each function here
 * that changes blocks also sets block_count to the new size.
 */
#include "compiler/block_stack.h"

#include <algorithm>

#include "compiler/code_buffer.h"
#include "compiler/expression.h"
#include "compiler/symbols.h"

namespace {

bool listed(std::initializer_list<uint32_t> kinds, uint32_t kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

bool innermost_block_is(const CompilerContext* ctx, std::initializer_list<uint32_t> pass_over,
                        std::initializer_list<uint32_t> wanted) {
    for (int i = int(ctx->blocks.size()) - 1; i >= 0; --i) {
        uint32_t kind = ctx->blocks[size_t(i)].kind;
        if (listed(pass_over, kind)) continue;
        // The first record not passed over decides: with pass_over {BLOCK_ELSE_IF} and wanted
        // {BLOCK_IF}, a stack ending IF, ELSE_IF gives true.
        return wanted.size() == 0 || listed(wanted, kind);
    }
    return false;
}

int settle_block_records(CompilerContext* ctx, int first, uint32_t target, int count) {
    int next = first;
    int end = std::min(first + count, int(ctx->blocks.size()));
    // next never passes i, so each kept record moves down into a slot already read; with a settled
    // IF at slot 5 and a patch record above it, both are dropped and the stack shrinks to 5.
    for (int i = first; i < end; ++i) {
        BlockRecord record = ctx->blocks[size_t(i)];
        if (record.kind == BLOCK_PATCH)
            patch_jump(record.address, target);
        else if (record.kind != BLOCK_SETTLED)
            ctx->blocks[size_t(next++)] = record;
    }
    // Records above the settled range (there are none when a block closes) keep
    // their order.
    for (int i = end; i < int(ctx->blocks.size()); ++i)
        ctx->blocks[size_t(next++)] = ctx->blocks[size_t(i)];
    ctx->blocks.resize(size_t(next));
    ctx->block_count = uint16_t(next);
    return next;
}

int push_block(CompilerContext* ctx, uint32_t kind, uint32_t address, uint32_t value1,
               uint32_t value2, uint32_t value3) {
    // The driver stops the compile at 1024 records after the statement.
    ctx->blocks.push_back(BlockRecord{kind, address, value1, value2, value3});
    ctx->block_count = uint16_t(ctx->blocks.size());
    return int(ctx->blocks.size()) - 1;
}

int find_block(const CompilerContext* ctx, uint32_t kind) {
    for (int i = int(ctx->blocks.size()) - 1; i >= 0; --i)
        if (ctx->blocks[size_t(i)].kind == kind) return i;
    return -1;
}

BlockRecord* top_block(CompilerContext* ctx) {
    return ctx->blocks.empty() ? nullptr : &ctx->blocks.back();
}

void pop_block(CompilerContext* ctx) {
    if (ctx->blocks.empty()) return;
    ctx->blocks.pop_back();
    ctx->block_count = uint16_t(ctx->blocks.size());
}

void close_block(CompilerContext* ctx, int slot, uint32_t exit_kind, uint32_t target) {
    int count = int(ctx->blocks.size()) - slot;
    // Only exit records above the slot change; one of the same kind below it belongs to an
    // enclosing block and waits for that block's close.
    for (int i = slot + 1; i < int(ctx->blocks.size()); ++i)
        if (ctx->blocks[size_t(i)].kind == exit_kind) ctx->blocks[size_t(i)].kind = BLOCK_PATCH;
    ctx->blocks[size_t(slot)].kind = BLOCK_SETTLED;
    settle_block_records(ctx, slot, target, count);
}

uint32_t emit_forward_jump() {
    emit_op(OP_JMP);
    uint32_t at = code_position();
    // Skips the 3 bytes of a code address, a page byte and a word, which patch_jump fills later.
    seek_buffer(BUFFER_CODE, 3, 1);
    return at;
}

void emit_jump_to(uint32_t target) {
    emit_op(OP_JMP);
    emit_address(target);
}

void patch_jump(uint32_t at, uint32_t target) {
    uint32_t saved = code_position();
    patch_address(target, at);
    g_codeBuffer.position = saved;
}

uint32_t emit_test(CompilerContext* ctx, uint8_t opcode, const Operand& operand) {
    emit_op(opcode);
    emit_operand(ctx, operand);
    return emit_forward_jump();
}

Operand* compile_condition(CompilerContext* ctx, const char* text) {
    Operand* temp = new_temp(ctx, TYPE_NUMBER);
    return compile_expression(ctx, text, temp) == 2 ? temp : nullptr;
}
