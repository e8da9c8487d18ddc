// LET, assignment, PRINT, XPRINT, INPUT, GOTO, GOSUB, and the one-opcode statements.
#include <string>
#include <vector>

#include "compiler/code_buffer.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_messages.h"
#include "compiler/expression.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbols.h"

namespace {

bool fail(CompileMessage message) {
    return fail_with(message);
}

// Writes each operand after its type word and closes the list with MARK_END_LIST. It returns false
// when an operand cannot be emitted, which callers report as out of memory.
bool emit_item_list(CompilerContext* ctx, const std::vector<Operand>& items) {
    for (const Operand& item : items) {
        emit_word(type_word(item.type));
        if (!emit_operand(ctx, item)) return false;
    }
    emit_word(MARK_END_LIST);
    return true;
}

// Gathers the ';'-separated items as operands first, then writes the opcode, a length word and the
// list.
bool print_list(CompilerContext* ctx, Statement* st, uint8_t opcode) {
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    std::vector<Operand> items;
    while (text[pos]) {
        std::string item;
        // With only ";" as the delimiter, parentheses are not counted; only quotes protect a ';'.
        extract_item(text + pos, item, ";");
        if (item.empty()) {
            // A trailing ';' leaves nothing to read and ends the loop, so "A;" gives one item, but
            // "A;;B" fails here.
            if (items.empty()) break; // a leading ';' gives the empty form
            return fail(MSG_PRINT);
        }
        std::string name;
        Operand* known = nullptr;
        // Only an item that is a known variable name and nothing more is listed directly; "A+1"
        // goes through a temporary.
        if (scan_name(item.c_str(), name) == int(item.size())) known = find_variable(ctx, name);
        if (known) {
            items.push_back(*known);
        } else {
            int type = argument_type(ctx, item.c_str());
            if (type != 1 && type != 2) return fail(MSG_PRINT);
            Operand* temp = new_temp(ctx, type == 2 ? TYPE_STRING : TYPE_NUMBER);
            if (!compile_expression(ctx, item.c_str(), temp)) return fail(MSG_PRINT);
            items.push_back(*temp);
        }
        // An eleventh item fails.
        if (items.size() > 10) return fail(MSG_PRINT);
        // The item ends at its ';' or at the end of the statement.
        bool quoted = false;
        // The position is found by a rescan because extract_item's trimmed length may stop before
        // the ';'.
        while (text[pos] && (quoted || text[pos] != ';')) {
            if (text[pos] == '"') quoted = !quoted;
            ++pos;
        }
        if (!text[pos]) break;
        pos = skip_blanks(text, pos + 1);
    }
    emit_op(opcode);
    uint32_t length_at = code_position();
    emit_word(0);
    if (items.empty()) {
        emit_word(MARK_END_LIST);
    } else if (!emit_item_list(ctx, items)) {
        return fail(MSG_OUT_OF_MEMORY);
    }
    uint32_t end = code_position();
    // The length word is written after the list, then the position returns to the end. It holds
    // the span behind the length word: for an empty list, just MARK_END_LIST.
    g_codeBuffer.position = length_at;
    emit_word(uint16_t(end - length_at - 2));
    g_codeBuffer.position = end;
    return false;
}

bool jump_to_label(CompilerContext* ctx, Statement* st, uint8_t opcode) {
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    std::string target;
    // The target is either a run of digits, as a line number, or a name.
    if (is_digit(text[pos])) {
        while (is_digit(text[pos]))
            target += text[pos++];
    } else if (!scan_name(text + pos, target)) {
        return fail(MSG_GOSUB);
    }
    uint32_t position = find_label(ctx, target);
    emit_op(opcode);
    // Any position other than 1 is emitted directly; for 1, the target is recorded as a pending
    // label reference.
    if (position != 1) {
        emit_address(position);
        return false;
    }
    if (!add_pending(ctx, REF_LABEL, target, 0)) return fail(MSG_OUT_OF_MEMORY);
    seek_buffer(BUFFER_CODE, 3, 1);
    return false;
}

bool count_step(CompilerContext* ctx, Statement* st, uint8_t opcode) {
    std::string name;
    int pos = skip_blanks(st->text.data(), st->position);
    Operand* v = nullptr;
    if (scan_name(st->text.data() + pos, name)) v = find_variable(ctx, name);
    // A constant is reported before the type check, so it gives MSG_CONST_WRITTEN rather than a
    // parse error; an unknown name is not created here.
    if (v && is_constant_operand(v)) return fail(MSG_CONST_WRITTEN);
    if (!v || v->type != TYPE_NUMBER) return fail(MSG_PARSE_ERROR);
    emit_op(opcode);
    if (!emit_operand(ctx, *v)) return fail(MSG_OUT_OF_MEMORY);
    return false;
}

bool single_op(uint8_t opcode) {
    emit_op(opcode);
    return false;
}

// An array element written by assignment or INPUT: its offset is computed now;
// false when the element does not compile.
bool element_target(CompilerContext* ctx, const char* text, ArrayRecord* array, Operand* out,
                    int* consumed) {
    ElementRef ref;
    if (!compile_element(ctx, text, array, &ref, consumed)) return false;
    *out = element_operand(array, ref);
    return true;
}

} // namespace

bool handle_let(CompilerContext* ctx, Statement* st) {
    int pos = skip_blanks(st->text.data(), st->position);
    // The text after LET is compiled as a statement of its own.
    return compile_text(ctx, st->text.data() + pos);
}

bool handle_assignment(CompilerContext* ctx, Statement* st) {
    const char* text = st->text.data();
    std::string name = st->work2.data();
    if (!st->element) {
        Operand* v = find_variable(ctx, name);
        if (!v) {
            // An unknown variable is created first, and then the whole rest of the statement is
            // compiled.
            new_variable(ctx, name);
            return compile_text(ctx, statement_rest(st));
        }
        if (is_constant_operand(v)) return fail(MSG_CONST_WRITTEN);
        std::string scanned;
        int pos = skip_blanks(text, st->position);
        // The name is scanned again only to step past it; the next character is taken as '='
        // without being checked.
        pos = skip_blanks(text, pos + scan_name(text + pos, scanned));
        if (text[pos]) ++pos; // the '='
        pos = skip_blanks(text, pos);
        if (!compile_expression(ctx, text + pos, v)) return fail(MSG_PARSE_ERROR);
        return false;
    }
    ArrayRecord* array = find_array(ctx, name);
    if (!array) return fail(MSG_PARSE_ERROR);
    // Array kind 2 is refused as a write to a constant.
    if (array->kind == 2) return fail(MSG_CONST_WRITTEN);
    int pos = skip_blanks(text, st->position);
    Operand* t1 = new_temp(ctx, element_type(array));
    Operand element;
    int consumed = 0;
    if (!element_target(ctx, text + pos, array, &element, &consumed)) return fail(MSG_PARSE_ERROR);
    t1->offset = element.offset;
    pos = skip_blanks(text, pos + consumed);
    if (text[pos]) ++pos; // the '='
    pos = skip_blanks(text, pos);
    Operand* t2 = new_temp(ctx, element_type(array));
    if (!compile_expression(ctx, text + pos, t2)) return fail(MSG_PARSE_ERROR);
    // The value is compiled into t2, then moved with the element's type word: source t2 first,
    // destination element second.
    emit_op(OP_MOV);
    emit_word(type_word(element_type(array)));
    if (!emit_operand(ctx, *t2) || !emit_operand(ctx, element)) return fail(MSG_OUT_OF_MEMORY);
    return false;
}

bool handle_print(CompilerContext* ctx, Statement* st) {
    return print_list(ctx, st, OP_PRINT);
}
bool handle_xprint(CompilerContext* ctx, Statement* st) {
    return print_list(ctx, st, OP_XPRINT);
}

bool handle_input(CompilerContext* ctx, Statement* st) {
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    // A leading quoted prompt is compiled as a PRINT statement: INPUT "AGE";A prints "AGE" and
    // then reads A.
    if (text[pos] == '"') {
        int close = pos + 1;
        while (text[close] && text[close] != '"')
            ++close;
        if (text[close] != '"') return fail(MSG_INPUT);
        std::string print = "print " + std::string(text + pos, size_t(close - pos + 1));
        // The built PRINT line must fit below LINE_CAPACITY.
        if (print.size() >= LINE_CAPACITY || compile_text(ctx, print.c_str()))
            return fail(MSG_INPUT);
        pos = close + 1;
        // One character of any kind, with the blanks around it, separates the prompt from the
        // names.
        pos += skip_separator(text, pos);
    }
    // At least one target is required, with or without a prompt.
    if (!text[pos]) return fail(MSG_INPUT);
    std::vector<Operand> items;
    while (text[pos]) {
        std::string name;
        int length = scan_name(text + pos, name);
        if (!length) return fail(MSG_INPUT);
        if (text[pos + length] == '(') {
            ArrayRecord* array = find_array(ctx, name);
            if (!array) return fail(MSG_PARSE_ERROR);
            if (array->kind == 2) return fail(MSG_CONST_WRITTEN);
            // The element's place is given back at once; only its offset is kept.
            TempState before = save_temps(ctx);
            new_temp(ctx, element_type(array));
            restore_temps(ctx, before);
            Operand element;
            int consumed = 0;
            if (!element_target(ctx, text + pos, array, &element, &consumed))
                return fail(MSG_PARSE_ERROR);
            items.push_back(element);
            pos += consumed;
        } else {
            Operand* v = find_variable(ctx, name);
            if (v && is_constant_operand(v)) return fail(MSG_CONST_WRITTEN);
            // Unlike INC and DEC, INPUT creates a variable that is not yet known.
            if (!v) v = new_variable(ctx, name);
            items.push_back(*v);
            pos += length;
        }
        if (items.size() > 10) return fail(MSG_PARSE_ERROR);
        pos = skip_blanks(text, pos);
        if (!text[pos]) break;
        // After each target, one character is skipped unchecked as the separator, so "A,B" and
        // "A;B" both give two targets.
        pos = skip_blanks(text, pos + 1);
    }
    emit_op(OP_INPUT);
    if (!emit_item_list(ctx, items)) return fail(MSG_OUT_OF_MEMORY);
    return false;
}

bool handle_goto(CompilerContext* ctx, Statement* st) {
    return jump_to_label(ctx, st, OP_JMP);
}
bool handle_gosub(CompilerContext* ctx, Statement* st) {
    return jump_to_label(ctx, st, OP_CALL);
}
bool handle_return(CompilerContext*, Statement*) {
    return single_op(OP_RETURN);
}
bool handle_cls(CompilerContext*, Statement*) {
    return single_op(OP_CLS);
}
bool handle_pause(CompilerContext*, Statement*) {
    return single_op(OP_PAUSE);
}
bool handle_stop(CompilerContext*, Statement*) {
    return single_op(OP_STOP);
}

bool handle_end(CompilerContext* ctx, Statement*) {
    // The number of END statements is kept in ctx->end_count.
    ++ctx->end_count;
    return single_op(OP_END);
}

bool handle_rem(CompilerContext*, Statement*) {
    // A remark emits no code.
    return false;
}
bool handle_inc(CompilerContext* ctx, Statement* st) {
    return count_step(ctx, st, OP_INC);
}
bool handle_dec(CompilerContext* ctx, Statement* st) {
    return count_step(ctx, st, OP_DEC);
}
