// DATA, READ and RESTORE. DATA belongs to the procedure it is written in: its
// items are collected per procedure and laid out behind the code at the end;
// RESTORE points back at the first item of its own procedure.
#include <cstring>
#include <vector>

#include "compiler/code_buffer.h"
#include "compiler/expression.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbols.h"

namespace {

constexpr int MAX_READ_ITEMS = 10;

bool statement_ends(char c) {
    return c == '\0' || c == '\n';
}

// One DATA item at text: its encoded bytes and the length of its text; false
// when it is neither a number nor a well-formed string.
bool data_item(const char* text, std::string& bytes, int* length) {
    bytes.clear();
    if (is_digit(text[0]) || text[0] == '.') {
        // The leading digits give the value; a '.' and what follows add nothing.
        uint16_t value = uint16_t(read_decimal(text));
        int n = 0;
        while (is_digit(text[n]) || text[n] == '.')
            ++n;
        bytes = {char(0x00), char(value), char(value >> 8)};
        *length = n;
        return true;
    }
    if (text[0] != '"') return false;
    const char* close = std::strchr(text + 1, '"');
    if (!close || close - text - 1 > MAX_STRING_TEXT) return false;
    bytes.assign(1, char(0x01));
    bytes.append(text + 1, close);
    bytes += '\0';
    *length = int(close - text) + 1;
    return true;
}

} // namespace

bool handle_data(CompilerContext* ctx, Statement* st) {
    ProcRecord* proc = ctx->current;
    if (!proc->has_data) {
        proc->has_data = true;
        proc->data_first = ctx->constant_count + 1024;
    }
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    while (!statement_ends(text[pos])) {
        std::string bytes;
        int length = 0;
        if (!data_item(text + pos, bytes, &length)) return fail_with(MSG_DATA);
        Operand* item = new_image_constant(ctx, bytes.data(), int(bytes.size()),
                                           bytes[0] ? TYPE_STRING : TYPE_NUMBER);
        item->kind = KIND_DATA;
        item->value = int16_t(proc->number);
        ++proc->data_count;
        proc->data_size += uint32_t(bytes.size());
        pos = skip_blanks(text, pos + length);
        if (statement_ends(text[pos])) break;
        if (text[pos] != ',') return fail_with(MSG_SEPARATOR_NOT_COMMA);
        pos = skip_blanks(text, pos + 1);
    }
    return false;
}

bool handle_read(CompilerContext* ctx, Statement* st) {
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    std::vector<Operand> items;
    while (!statement_ends(text[pos])) {
        std::string name;
        int length = scan_name(text + pos, name);
        if (!length) return fail_with(MSG_PARSE_ERROR);
        Operand* v = find_variable(ctx, name);
        ArrayRecord* array = nullptr;
        if (v) {
            if (is_constant_operand(v)) return fail_with(MSG_CONST_WRITTEN);
            items.push_back(*v);
        } else if (text[pos + length] == '(' && (array = find_array(ctx, name))) {
            if (array->kind == 2) return fail_with(MSG_CONST_WRITTEN);
            ElementRef ref;
            if (!compile_element(ctx, text + pos, array, &ref, &length))
                return fail_with(MSG_PARSE_ERROR);
            Operand* element = new_temp(ctx, element_type(array));
            *element = element_operand(array, ref);
            items.push_back(*element);
        } else {
            items.push_back(*new_variable(ctx, name));
        }
        if (items.size() > MAX_READ_ITEMS) return fail_with(MSG_PRINT_TOO_MANY);
        pos = skip_blanks(text, pos + length);
        if (statement_ends(text[pos])) break;
        if (text[pos] != ',') return fail_with(MSG_SEPARATOR_NOT_COMMA);
        pos = skip_blanks(text, pos + 1);
    }
    emit_op(OP_READ);
    for (const Operand& item : items) {
        emit_word(type_word(item.type));
        if (!emit_operand(ctx, item)) return fail_with(MSG_OUT_OF_MEMORY);
    }
    emit_word(MARK_END_LIST);
    return false;
}

bool handle_restore(CompilerContext* ctx, Statement*) {
    emit_op(OP_RESTORE);
    if (!add_pending(ctx, REF_DATA_POINTER, ctx->current->name, 0))
        return fail_with(MSG_OUT_OF_MEMORY);
    seek_buffer(BUFFER_CODE, 5, 1);
    return false;
}
