// Calls of built-in routines and of user procedures.
#include <deque>
#include <vector>

#include "compiler/builtins.h"
#include "compiler/code_buffer.h"
#include "compiler/expression.h"
#include "compiler/scanners.h"
#include "compiler/symbols.h"

namespace {

// The name and its group; false when no closed group follows the name.
bool call_group(const char* text, std::string& group, int* consumed) {
    // consumed covers the name, the blanks after it and the group's length as extract_group
    // reports it; a length of 0 fails.
    std::string name;
    int pos = scan_name(text, name);
    pos = skip_blanks(text, pos);
    int length = extract_group(text + pos, group);
    if (!length) return false;
    *consumed = pos + length;
    return true;
}

// The argument as a plain variable or named constant, none when it is another text.
Operand* plain_variable(CompilerContext* ctx, const std::string& arg) {
    std::string name;
    // The whole argument must scan as one name: for "a+1" only "a" scans, so the expression path
    // is taken.
    if (scan_name(arg.c_str(), name) != int(arg.size())) return nullptr;
    return find_variable(ctx, name);
}

bool is_variable(const Operand* op) {
    return op->kind == KIND_LOCAL || op->kind == KIND_GLOBAL;
}

// Arguments of the group against the expected count; a routine without
// arguments takes exactly "()".
bool take_arguments(const std::string& group, int count, std::vector<std::string>& args) {
    // The comma count is checked before splitting, and the split must still give count pieces.
    if (count == 0) return group == "()";
    if (count_commas(group.c_str()) + 1 != count) return false;
    args = split_arguments(group);
    return int(args.size()) == count;
}

int call_builtin(CompilerContext* ctx, const std::string& group, int routine, Operand* result) {
    const BuiltinRow& row = builtin_row(routine);
    // Returns 0 on any failure, else the row's result (1 number, 2 string) or 3 for a routine
    // without one; asking a result of such a routine fails.
    if (result && row.result == 0) return 0;
    std::vector<std::string> args;
    if (!take_arguments(group, row.count, args)) return 0;
    std::vector<Operand*> operands(size_t(row.count), nullptr);
    // A deque, so the pointers stored in operands stay valid as more immediates are added.
    std::deque<Operand> locals;
    const ArrayRecord* picture = nullptr;
    for (int i = 0; i < row.count; ++i) {
        const std::string& arg = args[size_t(i)];
        char letter = row.pattern[i];
        // PUTPCT's fifth argument must be the bare name of a picture table, looked up with "!"
        // appended; it gets no operand, only a pending reference emitted below.
        if (routine == BI_PUTPCT && i == 4) {
            std::string name;
            if (scan_name(arg.c_str(), name) != int(arg.size()) || name.empty()) return 0;
            picture = find_array(ctx, name + "!");
            if (!picture || picture->kind != 2 || picture->type != TYPE_PICTURE) return 0;
            continue;
        }
        // A raw two-byte character as SYSPUTCHAR's third argument becomes an immediate, first byte
        // high: bytes 0xB0 and 0xA1 give 0xB0A1 as a 16-bit value.
        if (routine == BI_SYSPUTCHAR && i == 2 && arg.size() == 2 && uint8_t(arg[0]) >= 0x80) {
            locals.emplace_back();
            locals.back().kind = KIND_IMMEDIATE;
            locals.back().value = int16_t(uint8_t(arg[0]) << 8 | uint8_t(arg[1]));
            operands[size_t(i)] = &locals.back();
            continue;
        }
        Operand* plain = plain_variable(ctx, arg);
        // The interpreter writes through the destination of these three.
        if (i == 0 && (routine == BI_STRCPY || routine == BI_STRCAT || routine == BI_STRNCAT)) {
            if (!plain || !is_variable(plain) || plain->type != TYPE_STRING) return 0;
        }
        int type = argument_type(ctx, arg.c_str());
        // A type of 0 takes the pattern letter's type, except for 'a', whose type word needs a
        // known type.
        if ((letter == 'n' && type == 2) || (letter == 'c' && type == 1)) return 0;
        if (type == 0) {
            if (letter == 'a') return 0;
            type = letter == 'c' ? 2 : 1;
        }
        // A plain variable or constant is passed as it stands; anything else is compiled into a
        // temporary first, so all argument code comes before OP_BUILTIN.
        if (plain) {
            operands[size_t(i)] = plain;
            continue;
        }
        Operand* temp = new_temp(ctx, type == 2 ? TYPE_STRING : TYPE_NUMBER);
        if (!compile_expression(ctx, arg.c_str(), temp)) return 0;
        operands[size_t(i)] = temp;
    }
    emit_op(OP_BUILTIN);
    emit_byte(uint8_t(routine));
    for (int i = 0; i < row.count; ++i) {
        if (routine == BI_PUTPCT && i == 4) {
            if (!add_pending(ctx, REF_CONST_TABLE, {}, picture->number)) return 0;
            // Reserves the 3-byte address that resolve_references writes from the table's link.
            seek_buffer(BUFFER_CODE, 3, 1);
            continue;
        }
        if (routine == BI_SYSPRTSTRG && i == 2) emit_word(type_word(operands[2]->type));
        if (!emit_operand(ctx, *operands[size_t(i)])) return 0;
    }
    if (row.result && result && !emit_operand(ctx, *result)) return 0;
    return row.result == 0 ? 3 : row.result;
}

int call_procedure(CompilerContext* ctx, const std::string& group, int routine, Operand* result) {
    // What the call needs to know of the callee, from its record or its declaration.
    bool defined = routine < 2048;
    ProcRecord* proc = defined ? &ctx->procs[size_t(routine - 1024)] : nullptr;
    DeclareRecord* declared = defined ? nullptr : &ctx->declares[size_t(routine - 2048)];
    int kind = defined ? proc->result : declared->result;
    const std::string& pattern = defined ? proc->params : declared->params;
    const std::string& name = defined ? proc->name : declared->name;
    int count = defined ? proc->param_count : declared->param_count;
    if (result && kind == 0) return 0;
    if (int(pattern.size()) < count) return 0;
    // A defined procedure's variables start with the result slot when it has a result, then its
    // parameters, so there must be at least that many.
    if (defined && proc->variable_count < count + (kind ? 1 : 0)) return 0;

    std::vector<std::string> args;
    if (!take_arguments(group, count, args)) return 0;

    std::vector<Operand> params{size_t(count)};
    // For a declared procedure the parameters follow the result slot: a number result and pattern
    // "nc" put the first parameter at NUMBER_SIZE and the second at NUMBER_SIZE plus value_size of
    // a number.
    uint16_t offset = kind == 1 ? NUMBER_SIZE : kind == 2 ? STRING_SIZE : 0;
    for (int i = 0; i < count; ++i) {
        int type = pattern[size_t(i)] == 'c' ? TYPE_STRING : TYPE_NUMBER;
        if (defined) {
            params[size_t(i)] = proc->variables[i + (kind ? 1 : 0)];
        } else {
            params[size_t(i)].kind = KIND_LOCAL;
            params[size_t(i)].type = ValueType(type);
            params[size_t(i)].offset = offset;
        }
        offset = uint16_t(offset + value_size(type));
    }

    // Temporaries made for the arguments are released by restore_temps once the call is emitted.
    TempState saved = save_temps(ctx);
    std::vector<Operand*> operands(size_t(count), nullptr);
    std::vector<bool> copy_back(size_t(count), false);
    for (int i = 0; i < count; ++i) {
        const std::string& arg = args[size_t(i)];
        int type = params[size_t(i)].type;
        Operand* plain = plain_variable(ctx, arg);
        if (plain) {
            // A plain argument must match the parameter's type exactly; only variables, not named
            // constants, are copied back after the call.
            if (plain->type != type) return 0;
            operands[size_t(i)] = plain;
            copy_back[size_t(i)] = is_variable(plain);
            continue;
        }
        Operand* temp = new_temp(ctx, type);
        if (!compile_expression(ctx, arg.c_str(), temp)) return 0;
        operands[size_t(i)] = temp;
    }

    // OP_FRAME carries the callee's frame size, the caller's temp offset and 5 bytes for the data
    // pointer; a declared procedure's size is left for resolve_references, which takes it from the
    // procedure record found by name.
    emit_op(OP_FRAME);
    if (defined) {
        emit_word(uint16_t(proc->variable_size));
    } else {
        if (!add_pending(ctx, REF_FRAME_SIZE, name, uint16_t(routine))) return 0;
        seek_buffer(BUFFER_CODE, 2, 1);
    }
    // Recorded as a fixup, so apply_temp_fixups later rewrites it as variable_size plus this
    // offset.
    emit_temp_offset(ctx, ctx->current->temp.offset);
    if (!add_pending(ctx, REF_DATA_POINTER, name, uint16_t(routine))) return 0;
    seek_buffer(BUFFER_CODE, 5, 1);
    for (int i = 0; i < count; ++i) {
        // Each OP_ARG copies from the caller's operand into the parameter slot, with the type word
        // first.
        emit_op(OP_ARG);
        emit_word(type_word(params[size_t(i)].type));
        if (!emit_operand(ctx, *operands[size_t(i)]) || !emit_operand(ctx, params[size_t(i)]))
            return 0;
    }
    emit_op(OP_CALL);
    if (defined) {
        emit_address(proc->entry);
    } else {
        if (!add_pending(ctx, REF_DECLARED_ENTRY, name, uint16_t(routine))) return 0;
        seek_buffer(BUFFER_CODE, 3, 1);
    }
    if (kind && result) {
        emit_op(OP_RESULT);
        emit_word(type_word(kind == 2 ? TYPE_STRING : TYPE_NUMBER));
        emit_word(0);
        if (!emit_operand(ctx, *result)) return 0;
    }
    // Copy-back runs last parameter first, from each parameter slot into the caller's variable.
    for (int i = count - 1; i >= 0; --i) {
        if (!copy_back[size_t(i)]) continue;
        emit_op(OP_RESULT);
        emit_word(type_word(params[size_t(i)].type));
        if (!emit_operand(ctx, params[size_t(i)]) || !emit_operand(ctx, *operands[size_t(i)]))
            return 0;
    }
    restore_temps(ctx, saved);
    return kind == 0 ? 3 : kind;
}

} // namespace

int compile_call(CompilerContext* ctx, const char* text, int routine, Operand* result,
                 int* consumed) {
    std::string group;
    int length = 0;
    if (!call_group(text, group, &length)) return 0;
    if (consumed) *consumed = length;
    // Routine numbers pick the callee: 1 to BUILTIN_COUNT are built-ins, 1024 up procedures, 2048
    // up declarations; consumed is already set even when the call then fails.
    if (routine >= 1 && routine <= BUILTIN_COUNT) return call_builtin(ctx, group, routine, result);
    if (routine >= 1024 && routine - 1024 < ctx->proc_count)
        return call_procedure(ctx, group, routine, result);
    if (routine >= 2048 && routine - 2048 < int(ctx->declares.size()))
        return call_procedure(ctx, group, routine, result);
    return 0;
}
