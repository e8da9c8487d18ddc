// The block stack: records pushed by the statements that open a block or leave
// one (EXIT), popped and patched by the statement that closes it; and the code
// pieces all block statements share.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "compiler/compiler_context.h"

// Record kinds: statement numbers of the keyword table, and two of the stack's own.
enum BlockKind : uint32_t {
    BLOCK_SETTLED = 0, // to be dropped
    BLOCK_PATCH = 1,   // an EXIT jump whose target is now known
    BLOCK_CASE = 3,
    BLOCK_CASE_ELSE = 4,
    BLOCK_DO = 12,
    BLOCK_DO_UNTIL = 13,
    BLOCK_DO_WHILE = 14,
    BLOCK_ELSE = 15,
    BLOCK_ELSE_IF = 16,
    BLOCK_EXIT_DO = 24,
    BLOCK_EXIT_FOR = 25,
    BLOCK_EXIT_IF = 26,
    BLOCK_FOR = 27,
    BLOCK_FUNCTION = 28,
    BLOCK_IF = 31,
    BLOCK_SELECT = 45,
    BLOCK_SUB = 49,
    BLOCK_WHILE = 54,
};

// Passes over the records of the pass-over kinds from the top down and tells
// whether the first other record is of a wanted kind (any, when none is
// wanted); false when no other record is there.
bool innermost_block_is(const CompilerContext* ctx, std::initializer_list<uint32_t> pass_over,
                        std::initializer_list<uint32_t> wanted);
// Rebuilds the stack from slot first over count records: kind 1 records are
// patched with target and dropped, kind 0 records dropped, the others moved
// down. Gives the new block count.
int settle_block_records(CompilerContext* ctx, int first, uint32_t target, int count);

// Pushes a record and gives its slot.
int push_block(CompilerContext* ctx, uint32_t kind, uint32_t address, uint32_t value1 = 0,
               uint32_t value2 = 0, uint32_t value3 = 0);
// The slot of the nearest record of the kind from the top down, -1 when none.
int find_block(const CompilerContext* ctx, uint32_t kind);
// The record on top, none when the stack is empty.
BlockRecord* top_block(CompilerContext* ctx);
// Drops the record on top.
void pop_block(CompilerContext* ctx);
// Closes the block at slot: records above it of kind exit_kind become kind 1,
// the block's own record kind 0, and the stack is settled with target.
void close_block(CompilerContext* ctx, int slot, uint32_t exit_kind, uint32_t target);

// OP_JMP with 3 reserved bytes; gives the position of the target.
uint32_t emit_forward_jump();
// OP_JMP to a known position.
void emit_jump_to(uint32_t target);
// Writes the code address of target at at; the write position stays.
void patch_jump(uint32_t at, uint32_t target);
// A test instruction with its operand and the OP_JMP it may skip; gives the
// position of the jump's target.
uint32_t emit_test(CompilerContext* ctx, uint8_t opcode, const Operand& operand);
// Compiles a numeric condition into a new temporary; none when it fails.
Operand* compile_condition(CompilerContext* ctx, const char* text);
