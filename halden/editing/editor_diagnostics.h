// What the editor marks in a source while it is written: the compiler's
// outcome and the --check warnings, each with its line, as the diagnostics
// engine finds them. Called on a worker thread; the result is a plain value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ProblemKind { error, warning, run_error };

struct EditorProblem {
    ProblemKind kind = ProblemKind::error;
    int line = 0;     // from 1; 0 when the message names no line
    int column = -1;  // UTF-16 column, -1 when only the line is known
    int length = 0;   // UTF-16 code units
    std::string text; // the message as halden shows it: "第12行:解析错误"
    std::string detail;
};

struct EditorDiagnostics {
    bool compiled = false;
    std::vector<EditorProblem> problems; // the error first, then the warnings
};

// The source as the file would hold it (GB2312 or UTF-8).
EditorDiagnostics diagnose_for_editor(std::string_view bytes);
