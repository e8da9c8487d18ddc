// DIM (arrays and variables of the current procedure, DIM SHARED arrays of the
// global area) and COMMON SHARED (variables of the global area). They write no
// code; they enter names and give them their place.
#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbols.h"
#include "icode/intermediate_code.h"

namespace {

// Offsets and sizes are 16-bit fields: an area may not grow past them.
constexpr uint32_t MAX_AREA = 0xFFFF;

// Dimension count and extents, where each extent is the bound plus one.
struct Bounds {
    int dimensions = 0;
    uint32_t extents[2] = {0, 0};
};

// The bounds of a group "(b[,b])": each a run of digits directly after '(' or
// the separator. 0, or the message. A local array's bounds must be separated
// by ','; a global array takes any character as separator.
int read_bounds(const std::string& group, bool local, Bounds& out) {
    // Index 0 of the group is its '('; bounds are read from index 1 without skipping blanks, so "(
    // 5)" fails.
    size_t i = 1;
    if (group[i] == ')') return MSG_ZERO_DIMENSION;
    while (out.dimensions < 2) {
        if (!is_digit(group[i])) return MSG_ARRAY_DEFINITION;
        long bound = read_decimal(group.c_str() + i);
        // Unlike CONST tables, a bound of 0 is refused, so DIM A(0) fails while DIM A(1) gives two
        // elements.
        if (bound == 0) return MSG_ZERO_DIMENSION;
        out.extents[out.dimensions++] = uint32_t(bound) + 1;
        while (is_digit(group[i]))
            ++i;
        // Blanks are skipped only after a bound, before the ')' or the separator.
        i = size_t(skip_blanks(group.c_str(), int(i)));
        if (group[i] == ')') break;
        if (local && group[i] != ',') return MSG_SEPARATOR_NOT_COMMA;
        ++i;
    }
    return 0;
}

// The array's shape and size from its group; 0, or the message.
int shape_array(const std::string& name, const std::string& group, bool local, ArrayRecord& a) {
    Bounds bounds;
    if (int failure = read_bounds(group, local, bounds)) return failure;
    a.name = name;
    a.type = ValueType(type_of_name(name));
    a.dimensions = uint16_t(bounds.dimensions);
    // The size is worked out in 64 bits so that large bounds cannot wrap before the test against
    // the 16-bit limit; DIM A(9,4) gives extents 10 and 5, so 50 times the element size.
    uint64_t size = uint64_t(value_size(a.type)) * bounds.extents[0];
    if (bounds.dimensions == 2) size *= bounds.extents[1];
    if (size > MAX_AREA) return MSG_ARRAY_DEFINITION;
    a.extent1 = uint16_t(bounds.extents[0]);
    // For one dimension, extent2 stays 0 as set in Bounds.
    a.extent2 = uint16_t(bounds.extents[1]);
    a.size = uint16_t(size);
    return 0;
}

bool dim_shared(CompilerContext* ctx, const char* text, int pos) {
    pos = skip_blanks(text, pos);
    std::string name, group;
    int length = scan_name(text + pos, name);
    if (!length) return fail_with(MSG_ARRAY_DEFINITION);
    // The tests run in this order, so a duplicate name is reported before a full table.
    if (name_in_use(ctx, name, NAME_GLOBAL_ARRAY)) return fail_with(MSG_DUPLICATE_ARRAY);
    if (ctx->global_arrays.size() >= MAX_GLOBAL_ARRAYS)
        return fail_with(MSG_TOO_MANY_GLOBAL_ARRAYS);
    if (!extract_group(text + pos + length, group)) return fail_with(MSG_ARRAY_DEFINITION);
    ArrayRecord a;
    if (int failure = shape_array(name, group, false, a)) return fail_with(CompileMessage(failure));
    // Global arrays and COMMON SHARED variables share one area, placed one after another in the
    // order declared; the sum is taken in 32 bits because global_size is a 16-bit field.
    if (ctx->global_size + uint32_t(a.size) > MAX_AREA) return fail_with(MSG_ARRAY_DEFINITION);
    // Global arrays are numbered from 1024 by their position in global_arrays.
    a.number = uint16_t(1024 + ctx->global_arrays.size());
    a.kind = 1;
    a.base = ctx->global_size;
    ctx->global_size = uint16_t(ctx->global_size + a.size);
    ctx->global_arrays.push_back(a);
    return false;
}

bool dim_local_array(CompilerContext* ctx, const std::string& name, const char* after) {
    if (name_in_use(ctx, name, NAME_LOCAL_ARRAY)) return fail_with(MSG_DUPLICATE_ARRAY);
    std::string group;
    if (!extract_group(after, group)) return fail_with(MSG_PARSE_ERROR);
    ArrayRecord shape;
    if (int failure = shape_array(name, group, true, shape))
        return fail_with(CompileMessage(failure));
    ProcRecord* proc = ctx->current;
    // The area is checked before new_array is called, so a refused array takes no slot.
    if (proc->variable_size + shape.size > MAX_AREA) return fail_with(MSG_ARRAY_DEFINITION);
    ArrayRecord* a = new_array(ctx);
    shape.number = a->number;
    shape.kind = 0;
    // The array starts at the procedure's current variable size, which then grows by its bytes;
    // copying shape over the slot keeps the number that new_array gave.
    shape.base = uint16_t(proc->variable_size);
    *a = shape;
    proc->variable_size += shape.size;
    return false;
}

} // namespace

bool handle_dim(CompilerContext* ctx, Statement* st) {
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    std::string name;
    int length = scan_name(text + pos, name);
    if (!length) return fail_with(MSG_PARSE_ERROR);
    // A leading word SHARED means DIM SHARED, and each DIM takes only one name.
    if (name == "SHARED") return dim_shared(ctx, text, pos + length);
    // A '(' directly after the name makes an array; otherwise the name becomes a plain variable,
    // and repeating its DIM fails.
    if (text[pos + length] == '(') return dim_local_array(ctx, name, text + pos + length);
    if (name_in_use(ctx, name, NAME_LOCAL_VARIABLE)) return fail_with(MSG_PARSE_ERROR);
    new_variable(ctx, name);
    return false;
}

bool handle_common(CompilerContext* ctx, Statement* st) {
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    std::string word;
    pos += scan_name(text + pos, word);
    if (word != "SHARED") return fail_with(MSG_PARSE_ERROR);
    pos = skip_blanks(text, pos);
    // COMMON SHARED needs at least one name.
    if (!text[pos] || text[pos] == ';') return fail_with(MSG_PARSE_ERROR);
    for (;;) {
        std::string name;
        int length = scan_name(text + pos, name);
        if (!length) return fail_with(MSG_BAD_VARIABLE_NAME);
        if (name_in_use(ctx, name, NAME_GLOBAL_VARIABLE)) return fail_with(MSG_DUPLICATE_VARIABLE);
        // Each name is tested just before it is entered, so once 20 globals exist the next name
        // fails, while names this statement entered before it stay.
        if (ctx->global_vars.size() >= MAX_GLOBAL_VARS) return fail_with(MSG_TOO_MANY_GLOBALS);
        Operand v;
        v.number = uint16_t(1024 + ctx->global_vars.size());
        v.kind = KIND_GLOBAL;
        v.name = name;
        v.type = ValueType(type_of_name(name));
        // The offset is the global area's size so far, which already includes any DIM SHARED
        // arrays and earlier COMMON SHARED names.
        v.offset = ctx->global_size;
        ctx->global_size = uint16_t(ctx->global_size + value_size(v.type));
        ctx->global_vars.push_back(v);
        pos = skip_blanks(text, pos + length);
        // The list ends only at the end of the text; anything other than ',' after a name fails.
        if (!text[pos]) return false;
        if (text[pos] != ',') return fail_with(MSG_BAD_VARIABLE_NAME);
        pos = skip_blanks(text, pos + 1);
    }
}
