// ON selector GOSUB labels, and ON selector GOTO labels, which calls the
// chosen label as a subroutine just the same.
#include "compiler/block_stack.h"
#include "compiler/code_buffer.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbols.h"

bool handle_on(CompilerContext* ctx, Statement* st) {
    const char* text = statement_rest(st);
    text += skip_blanks(text, 0);
    std::string selector_text;
    int word_length = 5;
    // GOSUB is looked for first and only then GOTO; word_length is how far past the found word the
    // label list starts.
    int at = copy_until_word_at(text, "GOSUB", selector_text);
    if (at < 0) {
        word_length = 4;
        at = copy_until_word_at(text, "GOTO", selector_text);
    }
    if (at < 0 || selector_text.empty()) return fail_with(MSG_ON);
    Operand* selector = compile_condition(ctx, selector_text.c_str());
    if (!selector) return fail_with(MSG_ON);
    // Both forms compile to OP_ONGOSUB, then the selector, a label count and one address per
    // label.
    emit_op(OP_ONGOSUB);
    emit_operand(ctx, *selector);
    uint32_t count_at = code_position();
    // A placeholder count, patched once the list is read; the position is then put back behind the
    // last address.
    emit_word(0);

    int pos = skip_blanks(text, at + word_length);
    int count = 0;
    while (text[pos]) {
        std::string label;
        if (is_digit(text[pos])) {
            while (is_digit(text[pos]))
                label += text[pos++];
        } else {
            int length = scan_name(text + pos, label);
            if (!length) return fail_with(MSG_GOSUB_LABEL_NOT_FOUND);
            pos += length;
        }
        // Labels are digit strings or names, at most 10 of them: "ON K GOSUB 100, DONE" writes a
        // count of 2.
        if (++count > 10) return fail_with(MSG_ON_TOO_MANY_LABELS);
        uint32_t target = find_label(ctx, label);
        // A result of 1 means the label is not known yet: a pending reference is recorded and
        // seek_buffer moves the code on in place of an address.
        if (target != 1) {
            emit_address(target);
        } else {
            if (!add_pending(ctx, REF_LABEL, label, 0)) return fail_with(MSG_OUT_OF_MEMORY);
            seek_buffer(BUFFER_CODE, 3, 1);
        }
        pos = skip_blanks(text, pos);
        if (!text[pos]) break;
        if (text[pos] != ',') return fail_with(MSG_SEPARATOR_NOT_COMMA);
        pos = skip_blanks(text, pos + 1);
    }
    uint32_t end = code_position();
    g_codeBuffer.position = count_at;
    emit_word(uint16_t(count));
    g_codeBuffer.position = end;
    // False means the statement compiled; failures come back through fail_with.
    return false;
}
