// Array and constant-table elements: fixed offsets for constant indexes,
// otherwise OP_INDEX computes the offset into a temporary at run time.
#include <cstdint>

#include "compiler/code_buffer.h"
#include "compiler/expression.h"
#include "compiler/scanners.h"
#include "compiler/symbol_file.h"
#include "compiler/symbols.h"

namespace {

// True only for a non-empty text of digits and dots, such as "12". An index like "i+1" or a name
// makes the index computed at run time.
bool is_constant_index(const std::string& index) {
    if (index.empty()) return false;
    for (char c : index)
        if (!is_digit(c) && c != '.') return false;
    return true;
}

// The index in a new numeric temporary.
Operand* index_temp(CompilerContext* ctx, const std::string& index) {
    // The temporary is taken before compile_expression saves the temporaries, so it stays taken
    // after that call gives its own back. Returns nullptr when the index does not compile into a
    // number.
    Operand* t = new_temp(ctx, TYPE_NUMBER);
    return compile_expression(ctx, index.c_str(), t) ? t : nullptr;
}

} // namespace

bool compile_element(CompilerContext* ctx, const char* text, const ArrayRecord* array,
                     ElementRef* out, int* consumed) {
    std::string name, group;
    int pos = skip_blanks(text, scan_name(text, name));
    int length = extract_group(text + pos, group);
    // Without a parenthesised index group after the name, the text is not an element.
    if (!length) return false;
    *consumed = pos + length;
    // Both the comma count and the split list must match the declared dimensions, so "a(1)" fails
    // for a two-dimensional array.
    if (count_commas(group.c_str()) + 1 != array->dimensions) return false;
    std::vector<std::string> indexes = split_arguments(group);
    if (int(indexes.size()) != array->dimensions) return false;

    bool table = array->kind == 2;
    // The byte size of one element scales the indexes into a byte offset.
    int size = element_type(array) == TYPE_STRING ? STRING_SIZE : NUMBER_SIZE;
    bool first_constant = is_constant_index(indexes[0]);
    bool two = array->dimensions == 2;
    bool all_constant = first_constant && (!two || is_constant_index(indexes[1]));

    if (all_constant) {
        int64_t offset = read_decimal(indexes[0].c_str());
        // Offsets are row-major. With extent2 = 5 and indexes (3, 4) in a numeric array, the
        // offset is (3 * 5 + 4) * 2 = 38 bytes.
        if (two) offset = offset * array->extent2 + read_decimal(indexes[1].c_str());
        offset *= size;
        // Offsets at or past the array's byte size are rejected at compile time.
        if (offset >= array->size) return false;
        out->form = table ? 2 : 0;
        // Array offsets include the base, while constant-table offsets stay relative to the table.
        out->offset = uint16_t(table ? offset : array->base + offset);
        return true;
    }

    Operand* first;
    if (first_constant) {
        // The first index receives the computed offset, so it needs a place.
        first = new_temp(ctx, TYPE_NUMBER);
        Operand value;
        value.kind = KIND_IMMEDIATE;
        // Only the low 16 bits of the constant index are kept.
        value.value = int16_t(uint16_t(read_decimal(indexes[0].c_str())));
        emit_op(OP_MOV);
        emit_word(MARK_NUMBER);
        if (!emit_operand(ctx, value) || !emit_operand(ctx, *first)) return false;
    } else {
        first = index_temp(ctx, indexes[0]);
        if (!first) return false;
    }
    Operand* second = nullptr;
    if (two) {
        second = index_temp(ctx, indexes[1]);
        if (!second) return false;
    }
    // The form byte is 1 or 2 for the dimensions, plus 2 for string elements, plus 4 for a
    // constant table. A two-dimensional string array gives 4, and a one-dimensional numeric table
    // gives 5.
    int form = (two ? 2 : 1) + (size == STRING_SIZE ? 2 : 0) + (table ? 4 : 0);
    // The site is recorded before OP_INDEX is written, so its position is that of the instruction.
    g_symbolTable.sites.push_back(
        {code_position(), array->name, array->extent1, uint16_t(two ? array->extent2 : 0)});
    emit_op(OP_INDEX);
    emit_byte(uint8_t(form));
    if (!emit_operand(ctx, *first)) return false;
    if (two) {
        emit_word(array->extent2);
        if (!emit_operand(ctx, *second)) return false;
    }
    // The instruction is laid out as opcode, form, first index, then extent2 and the second index
    // for two dimensions, and the base word last for arrays.
    if (!table) emit_word(array->base);
    out->form = table ? 3 : 1;
    // OP_INDEX leaves the offset in the first index's temporary, which becomes the element's
    // reference.
    out->offset = first->offset;
    return true;
}

Operand element_operand(const ArrayRecord* array, const ElementRef& ref) {
    Operand op;
    op.type = ValueType(element_type(array));
    op.offset = ref.offset;
    bool global = array->kind == 1;
    // Form 0 addresses the element directly, and other forms go through the temporary holding the
    // offset. Kind 1 arrays are global and all other kinds are local.
    if (ref.form == 0)
        op.kind = global ? KIND_GLOBAL : KIND_LOCAL;
    else
        op.kind = global ? KIND_GLOBAL_INDIRECT : KIND_LOCAL_INDIRECT;
    return op;
}
