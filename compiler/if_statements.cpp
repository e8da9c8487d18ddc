// The block IF with ELSE IF, ELSE, END IF and EXIT IF, and the single-line IF,
// which is rewritten into the same block statements.
#include <cstring>

#include "compiler/block_stack.h"
#include "compiler/code_buffer.h"
#include "compiler/compile_driver.h"
#include "compiler/expression.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbols.h"

namespace {

// The nearest IF or ELSE IF record from the top down, -1 when none.
int nearest_branch(const CompilerContext* ctx) {
    for (int i = int(ctx->blocks.size()) - 1; i >= 0; --i) {
        uint32_t kind = ctx->blocks[size_t(i)].kind;
        if (kind == BLOCK_IF || kind == BLOCK_ELSE_IF) return i;
    }
    return -1;
}

bool branch_may_follow(const CompilerContext* ctx) {
    return innermost_block_is(ctx, {BLOCK_EXIT_IF, BLOCK_EXIT_FOR, BLOCK_EXIT_DO, BLOCK_SETTLED},
                              {BLOCK_IF, BLOCK_ELSE_IF});
}

// Whether a block opened by a single-line IF at level is still open. Pending
// exits of enclosing loops (IF c THEN EXIT FOR) stay above the level when the
// IF is closed and are not blocks of its own.
bool opened_above(const CompilerContext* ctx, int level) {
    for (size_t i = size_t(level); i < ctx->blocks.size(); ++i) {
        uint32_t kind = ctx->blocks[i].kind;
        if (kind != BLOCK_EXIT_DO && kind != BLOCK_EXIT_FOR && kind != BLOCK_EXIT_IF) return true;
    }
    return false;
}

// compile_text for a text the splitter built; false on failure.
bool compile_part(CompilerContext* ctx, const std::string& text) {
    return !compile_text(ctx, text.c_str());
}

} // namespace

bool handle_if(CompilerContext* ctx, Statement* st) {
    const char* text = statement_rest(st);
    int pos = skip_blanks(text, 0);
    std::string condition;
    int then = copy_until_word_at(text + pos, "THEN", condition);
    if (then < 0 || condition.empty()) return fail_with(MSG_IF);
    const char* rest = text + skip_blanks(text, pos + then + 4);
    Operand* temp = compile_condition(ctx, condition.c_str());
    if (!temp) return fail_with(MSG_IF);
    push_block(ctx, BLOCK_IF, emit_test(ctx, OP_IF, *temp));
    if (!*rest) return false;
    // A copy: compiling the parts reuses the statement records.
    std::string copy = rest;
    if (compile_if_rest(ctx, copy.c_str(), ctx->block_count - 1)) return fail_with(MSG_IF);
    return false;
}

bool handle_else_if(CompilerContext* ctx, Statement* st) {
    if (!branch_may_follow(ctx)) return fail_with(MSG_IF);
    uint32_t end_of_branch = emit_forward_jump();
    BlockRecord& before = ctx->blocks[size_t(nearest_branch(ctx))];
    before.value2 = end_of_branch;
    patch_jump(before.address, code_position());
    // THEN is not looked for: without it the whole text is the condition.
    std::string condition;
    copy_until_word(statement_rest(st) + skip_blanks(statement_rest(st), 0), "THEN", condition);
    Operand* temp = new_temp(ctx, TYPE_NUMBER);
    bool failed = compile_expression(ctx, condition.c_str(), temp) != 2;
    push_block(ctx, BLOCK_ELSE_IF, emit_test(ctx, OP_ELSEIF, *temp));
    return failed ? fail_with(MSG_CONDITION_NOT_NUMBER) : false;
}

bool handle_else(CompilerContext* ctx, Statement*) {
    if (!branch_may_follow(ctx)) return fail_with(MSG_IF);
    int found = nearest_branch(ctx);
    uint32_t end_of_branch = emit_forward_jump();
    ctx->blocks[size_t(found)].value2 = end_of_branch;
    push_block(ctx, BLOCK_ELSE, end_of_branch);
    patch_jump(ctx->blocks[size_t(found)].address, code_position());
    return false;
}

bool handle_end_if(CompilerContext* ctx, Statement*) {
    if (!innermost_block_is(ctx, {BLOCK_EXIT_IF, BLOCK_EXIT_DO, BLOCK_EXIT_FOR, BLOCK_SETTLED},
                            {BLOCK_ELSE, BLOCK_IF, BLOCK_ELSE_IF}))
        return fail_with(MSG_IF);
    uint32_t target = code_position();
    bool later_branch = false;
    int slot = int(ctx->blocks.size()) - 1;
    for (; slot >= 0; --slot) {
        BlockRecord& r = ctx->blocks[size_t(slot)];
        if (r.kind == BLOCK_ELSE) {
            r.kind = BLOCK_SETTLED;
            later_branch = true;
        } else if (r.kind == BLOCK_ELSE_IF || r.kind == BLOCK_IF) {
            // Without a later branch the false jump leads here; with one, the
            // jump at the end of this branch does.
            patch_jump(later_branch ? r.value2 : r.address, target);
            later_branch = true;
            bool done = r.kind == BLOCK_IF;
            r.kind = BLOCK_SETTLED;
            if (done) break;
        } else if (r.kind == BLOCK_EXIT_IF) {
            patch_jump(r.address, target);
            r.kind = BLOCK_SETTLED;
        }
    }
    if (slot < 0) return fail_with(MSG_IF);
    settle_block_records(ctx, slot, target, int(ctx->blocks.size()) - slot);
    return false;
}

bool handle_exit_if(CompilerContext* ctx, Statement*) {
    if (find_block(ctx, BLOCK_IF) < 0) return fail_with(MSG_EXIT_IF_WITHOUT_IF);
    push_block(ctx, BLOCK_EXIT_IF, emit_forward_jump());
    return false;
}

IfPart find_if_part(const char* rest, std::string& part, int* at) {
    std::string before_else_if, before_if, before_else;
    int else_if = copy_until_word_at(rest, "ELSE IF", before_else_if);
    int if_at = copy_until_word_at(rest, "IF", before_if);
    if (else_if >= 0 && (if_at < 0 || else_if < if_at)) {
        part = before_else_if;
        *at = else_if;
        return IF_PART_ELSE_IF;
    }
    if (if_at >= 0) {
        part = before_if;
        *at = if_at;
        return IF_PART_IF;
    }
    int else_at = copy_until_word_at(rest, "ELSE", before_else);
    if (else_at >= 0) {
        part = before_else;
        *at = else_at;
        return IF_PART_ELSE;
    }
    part = rest;
    *at = int(std::strlen(rest));
    return IF_PART_NONE;
}

bool compile_if_rest(CompilerContext* ctx, const char* rest, int level) {
    std::string part;
    int at = 0;
    IfPart keyword = find_if_part(rest, part, &at);
    if (keyword == IF_PART_NONE) {
        if (!compile_part(ctx, rest)) return true;
    }
    while (keyword != IF_PART_NONE) {
        if (!part.empty() && !compile_part(ctx, part)) return true;
        rest += at;
        if (keyword == IF_PART_IF) {
            // A nested IF splits its own rest.
            if (!compile_part(ctx, rest)) return true;
            break;
        }
        if (keyword == IF_PART_ELSE_IF) {
            std::string head;
            int then = copy_until_word_at(rest, "THEN", head);
            if (then < 0 || !compile_part(ctx, head + " then")) return true;
            rest += skip_blanks(rest, then + 4);
        } else {
            if (!compile_part(ctx, "else")) return true;
            rest += skip_blanks(rest, 4);
            find_if_part(rest, part, &at);
            if (!part.empty() && !compile_part(ctx, part)) return true;
            if (!compile_part(ctx, "end if")) return true;
            rest += at;
        }
        keyword = find_if_part(rest, part, &at);
        if (keyword == IF_PART_NONE) {
            if (*rest && !compile_part(ctx, rest)) return true;
            break;
        }
    }
    while (opened_above(ctx, level))
        if (!compile_part(ctx, "end if")) return true;
    return false;
}
