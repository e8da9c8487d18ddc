// Symbol tables: variables, temporaries, arrays, constants, procedures, labels.
#pragma once

#include <string>

#include "compiler/compiler_context.h"

// Sets up the next procedure record (false when all 50 are taken); it does not
// become current.
ProcRecord* new_proc_record(CompilerContext* ctx);
// Keeps the procedures' tables for the next compile's new_proc_record; at the
// end of a compile, before the records go.
void recycle_proc_tables(CompilerContext* ctx);

Operand* new_variable(CompilerContext* ctx, const std::string& name);
Operand* new_temp(CompilerContext* ctx, int type);
// The next array record of the current procedure, numbered; the caller fills it.
ArrayRecord* new_array(CompilerContext* ctx);
TempState save_temps(const CompilerContext* ctx);
void restore_temps(CompilerContext* ctx, const TempState& state);
// A string literal or numeric value as a new image constant, its bytes in the
// data buffer.
Operand* new_image_constant(CompilerContext* ctx, const char* bytes, int size, int type);

Operand* find_variable(CompilerContext* ctx, const std::string& name);
ArrayRecord* find_array(CompilerContext* ctx, const std::string& name);
int find_function(CompilerContext* ctx, const std::string& name);
int find_procedure(CompilerContext* ctx, const std::string& name);
ProcRecord* find_proc_record(CompilerContext* ctx, const std::string& name);
// The label's code position, 1 when there is none.
uint32_t find_label(CompilerContext* ctx, const std::string& name);
// False with message 59 when the table is full.
bool define_label(CompilerContext* ctx, const std::string& name);

enum NameUse {
    NAME_FREE = 0,
    NAME_LOCAL_VARIABLE = 1,
    NAME_LOCAL_ARRAY = 2,
    NAME_PROCEDURE = 3,
    NAME_CONSTANT = 4,
    NAME_CONST_TABLE = 5,
    NAME_GLOBAL_VARIABLE = 6,
    NAME_GLOBAL_ARRAY = 7,
};
// Whether the name is already in use as what (one of NameUse).
bool name_in_use(CompilerContext* ctx, const std::string& name, int what);

inline int type_of_name(const std::string& name) {
    return !name.empty() && name.back() == '$' ? TYPE_STRING : TYPE_NUMBER;
}
