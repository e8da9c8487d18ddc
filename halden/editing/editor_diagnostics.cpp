/*
 * Runs the source diagnostics and flattens the outcome into the editor's problem list. A failed
 * compile adds one error with the compiler's place, text and detail, then each warning follows
 * with its text prefixed by its line through with_line and an empty detail.
 */
#include "halden/editing/editor_diagnostics.h"

#include "compiler/compile_messages.h"
#include "diagnostics/source_diagnostics.h"

EditorDiagnostics diagnose_for_editor(std::string_view bytes) {
    const SourceDiagnostics found = diagnose_source(bytes);
    EditorDiagnostics result;
    result.compiled = found.outcome.success;
    if (!found.outcome.success) {
        const TextRange& place = found.outcome.place;
        result.problems.push_back({ProblemKind::error, place.line, place.column, place.length,
                                   found.outcome.text, found.outcome.detail});
    }
    for (const SourceWarning& warning : found.warnings)
        result.problems.push_back({ProblemKind::warning,
                                   warning.place.line,
                                   warning.place.column,
                                   warning.place.length,
                                   with_line(warning.place.line, warning.text),
                                   {}});
    return result;
}
