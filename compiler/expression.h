// The expression compiler, calls, and array and constant-table elements.
#pragma once

#include <cstdint>

#include "compiler/compiler_context.h"

// 0 on error; 2 for a numeric destination, 3 for a string one. The code leaves
// the value in the destination; every temporary taken is given back.
int compile_expression(CompilerContext* ctx, const char* text, Operand* destination);

// A name and its arguments in parentheses: a built-in routine (1 to 31), a
// defined (1024 to 2047) or declared (2048 and up) procedure. 0 on error, 1 a
// number delivered into result, 2 a string, 3 no value. consumed receives the
// length of the call text.
int compile_call(CompilerContext* ctx, const char* text, int routine, Operand* result,
                 int* consumed);

// How an element is reached: 0 fixed offset into an array (its base included),
// 1 a temporary holding the computed offset, 2 fixed offset into a constant
// table, 3 a temporary holding the offset into a constant table.
struct ElementRef {
    int form = 0;
    uint16_t offset = 0; // the fixed offset, or the temporary's provisional offset
};

// A name and its indexes in parentheses; false on error.
bool compile_element(CompilerContext* ctx, const char* text, const ArrayRecord* array,
                     ElementRef* out, int* consumed);
// The operand through which an array element of form 0 or 1 is read or written.
Operand element_operand(const ArrayRecord* array, const ElementRef& ref);
inline int element_type(const ArrayRecord* array) {
    return array->type == 1 ? 1 : 0;
}
