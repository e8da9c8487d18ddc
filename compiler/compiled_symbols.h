// The names a compile defines, line by line: labels, SUBs and FUNCTIONs with
// their parameters, variables, arrays, constants and the globals, read from the
// compiler's own tables as each line is compiled (so what the editor shows is
// what the compiler knows, with no second parser).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_messages.h"

enum class SymbolKind {
    label,
    sub,
    function,
    parameter,
    variable,        // a procedure's or the main program's own, by DIM or first use
    array,           // DIM NAME(...)
    constant,        // CONST NAME = ...
    constant_table,  // CONST NAME() = {...}
    global_variable, // COMMON SHARED
    global_array,    // DIM SHARED
};

struct CompiledSymbol {
    SymbolKind kind = SymbolKind::variable;
    std::string name;  // upper case, with its '$'
    std::string scope; // the SUB or FUNCTION it belongs to; empty for the main program and globals
    // The compiler lines (source_lines) the defining statement came from; one
    // line but for a statement continued over several.
    int first_line = 0, last_line = 0;
    int declaration_line = 0;            // procedures: the DECLARE line, 0 for none
    int end_line = 0;                    // procedures: the END SUB/END FUNCTION line, 0 while open
    std::vector<std::string> parameters; // procedures
    int dimensions = 0;                  // arrays and constant tables
};

struct CompiledProgram {
    std::vector<CompiledSymbol> symbols; // in the order they were defined
    // For each compiler line (element 0 unused) the SUB or FUNCTION whose body
    // holds it: an index into symbols, -1 for the main program.
    std::vector<int> line_scope;
};

// compile_in_memory (compile_driver.h) that also collects the program's names;
// the caller holds compiler_mutex() when other threads compile.
CompileMessage compile_with_symbols(std::string_view gb2312_source, CompiledProgram& program);
