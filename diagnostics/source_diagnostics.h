// What an editor shows about a Quillo source while it is written: the compiler's
// outcome, the --check warnings and an index of the program's names. It is the
// compiler itself run on the text in memory (compile_in_memory), nothing is
// written to disk.
//
// Threads: the compiler keeps its state in globals. diagnose_source takes
// compiler_mutex() (compiler/compile_driver.h) for the whole compile, so it may
// be called from any one thread at a time, a worker thread for instance; a
// program that also compiles elsewhere in the same process (the emulator
// dialog's compile) holds that lock around that compile too. Calls from two
// threads at once wait for each other; nothing here is re-entrant. The results
// are plain values, free to hand to another thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_messages.h"
#include "compiler/compiled_symbols.h"
#include "compiler/source_encoding.h"

// A place in the text as an editor counts it: lines from 1, each ended by LF,
// CR LF or a lone CR; columns from 0 in UTF-16 code units (a Chinese character
// counts one, as in Qt's QString and the Language Server Protocol).
struct TextRange {
    int line = 0;    // 0 when the place is not known
    int column = -1; // -1 when only the line is known: the whole line is meant
    int length = 0;  // in UTF-16 code units
};

// The compiler's outcome.
struct CompileOutcome {
    bool success = false;
    CompileMessage message = MSG_PARSE_ERROR;
    std::string text;   // the message line as halden shows it: "第12行:解析错误"
    TextRange place;    // the line the message names; line 0 when it names none
    std::string detail; // the sentence that says why, may be empty
};

struct SourceWarning {
    TextRange place;
    std::string text;
};

struct SourceSymbol {
    SymbolKind kind = SymbolKind::variable;
    std::string name;  // as the compiler keeps it: upper case, with its '$'
    std::string scope; // the SUB or FUNCTION it belongs to; empty for the main program and globals
    bool string = false;                 // a string ('$') rather than a number
    TextRange definition;                // where it is defined (procedures: the SUB/FUNCTION line)
    int declaration_line = 0;            // procedures: the DECLARE line, 0 when none
    int end_line = 0;                    // procedures: the END SUB/END FUNCTION line, 0 when open
    std::vector<std::string> parameters; // procedures: the parameter names in order
    int dimensions = 0;                  // arrays and constant tables: 1 or 2
    std::vector<TextRange> uses;         // every other place the name stands for it
};

struct SourceDiagnostics {
    SourceEncoding encoding = SourceEncoding::gb2312;
    CompileOutcome outcome;
    std::vector<SourceWarning> warnings;
    std::vector<SourceSymbol> symbols; // in order of definition
    int line_count = 0;

    // The symbol whose name stands at the place (its definition or a use), or null.
    const SourceSymbol* symbol_at(int line, int column) const;
    // The symbol a name means on the line: the line's procedure's own names first,
    // then the program's; null for none. The name in any case.
    const SourceSymbol* find_symbol(std::string_view name, int line) const;
    // The SUB or FUNCTION whose body holds the line, empty for the main program.
    std::string scope_at(int line) const;
};

// The source as a file holds it, GB2312 or UTF-8 (the encoding is found as the
// compiler finds it: source_encoding()); an editor that has the text as UTF-8
// passes those bytes. Never fails: every problem is the outcome's.
SourceDiagnostics diagnose_source(std::string_view bytes);

// A one-line description of a symbol for hovers: its kind, type and where it is
// defined ("变量 N（数值），第 3 行定义").
std::string describe_symbol(const SourceSymbol& symbol);
