/*
 * Builds a symbol index for a program compiled in memory. compile_with_symbols hands a
 * SymbolCollector to compile_in_memory, which calls line_compiled after every source line. The
 * collector keeps a count of the entries it has already read from each compiler table, and turns
 * each new entry into a CompiledSymbol that carries the line range of the statement that added it.
 * It also fills line_scope, mapping every line number to the symbol of the enclosing procedure (-1
 * outside any). It sets a procedure's end_line on the line where compilation returns to the main
 * body. Earlier DECLAREs supply declaration_line.
 */
#include "compiler/compiled_symbols.h"

#include <algorithm>
#include <unordered_map>

#include "compiler/compile_driver.h"
#include "compiler/compiler_context.h"

namespace {

// Reads what each compiled line added to the tables: every table only grows
// during a compile, so the entries past the counts seen last are the line's.
class SymbolCollector : public CompileObserver {
public:
    // One -1 slot for index 0 lets line numbers index line_scope directly.
    explicit SymbolCollector(CompiledProgram& program) : m_out(program) {
        m_out.symbols.clear();
        m_out.line_scope.assign(1, -1);
    }

    void line_compiled(const CompilerContext& ctx) override {
        int line = ctx.line_number;
        // A statement continued over several lines is compiled with the last.
        int first = std::min(m_lastLine + 1, line);
        // Index 0 of procs is the main body. ended is true on the line where the current procedure
        // goes from nonzero back to 0, the line that closed it.
        int current = int(ctx.current - ctx.procs.data());
        bool ended = current == 0 && m_current != 0;
        for (; m_labels < ctx.labels.size(); ++m_labels)
            add(SymbolKind::label, ctx.labels[m_labels].name, "", first, line);
        // Declarations are kept only as name and line, for new_procedure to look up. With a
        // duplicate name, emplace keeps the first line.
        for (; m_declares < ctx.declares.size(); ++m_declares)
            m_declared.emplace(ctx.declares[m_declares].name, line);
        if (ended && symbol_of(m_current) >= 0)
            m_out.symbols[size_t(symbol_of(m_current))].end_line = line;
        // New procedures must be handled before new_locals, because new_procedure sizes m_vars and
        // m_arrays and moves m_vars past the result and parameters so they are not listed again as
        // variables.
        for (; m_procs < ctx.proc_count; ++m_procs)
            new_procedure(ctx, m_procs, first, line);
        // The closing line still belongs to the procedure it ends, so it takes m_current's symbol.
        int scope = symbol_of(ended ? m_current : current);
        // Missing slots are filled in order: those before first take the previous procedure's
        // symbol, and those within the statement take this line's scope.
        while (int(m_out.line_scope.size()) <= line)
            m_out.line_scope.push_back(int(m_out.line_scope.size()) < first ? symbol_of(m_current)
                                                                            : scope);
        if (line >= 1) m_out.line_scope[size_t(line)] = scope;
        // Every procedure is rescanned because any procedure's locals may grow. The per-procedure
        // counters make sure each entry is reported only once.
        for (int p = 0; p < ctx.proc_count; ++p)
            new_locals(ctx, p, first, line);
        for (; m_constants < ctx.constants.size(); ++m_constants) {
            const Operand& c = ctx.constants[m_constants];
            // Unnamed constants and KIND_DATA items are not symbols.
            if (!c.name.empty() && c.kind != KIND_DATA)
                add(SymbolKind::constant, c.name, "", first, line);
        }
        for (; m_tables < ctx.const_tables.size(); ++m_tables)
            add(SymbolKind::constant_table, ctx.const_tables[m_tables].name, "", first, line)
                .dimensions = ctx.const_tables[m_tables].dimensions;
        for (; m_globalVars < ctx.global_vars.size(); ++m_globalVars)
            add(SymbolKind::global_variable, ctx.global_vars[m_globalVars].name, "", first, line);
        for (; m_globalArrays < ctx.global_arrays.size(); ++m_globalArrays)
            add(SymbolKind::global_array, ctx.global_arrays[m_globalArrays].name, "", first, line)
                .dimensions = ctx.global_arrays[m_globalArrays].dimensions;
        m_current = current;
        // Using max means a line reported again, or out of order, never moves m_lastLine back.
        m_lastLine = std::max(m_lastLine, line);
    }
    void lines_done(const CompilerContext&) override {}

private:
    int symbol_of(int proc) const {
        // The main body, procedures without a symbol, and indexes not yet sized all map to -1.
        return proc > 0 && proc < int(m_procSymbol.size()) ? m_procSymbol[size_t(proc)] : -1;
    }

    CompiledSymbol& add(SymbolKind kind, const std::string& name, const std::string& scope,
                        int first, int last) {
        CompiledSymbol s;
        s.kind = kind;
        s.name = name;
        s.scope = scope;
        s.first_line = first;
        s.last_line = last;
        m_out.symbols.push_back(std::move(s));
        // The returned reference stays valid only until the next push_back, so callers set
        // dimensions at once.
        return m_out.symbols.back();
    }

    void new_procedure(const CompilerContext& ctx, int p, int first, int line) {
        const ProcRecord& proc = ctx.procs[size_t(p)];
        // Sized for every procedure index, even those that get no symbol, so the vectors stay
        // aligned with procs.
        m_procSymbol.resize(size_t(p) + 1, -1);
        m_vars.resize(size_t(p) + 1, 0);
        m_arrays.resize(size_t(p) + 1, 0);
        if (p == 0 || proc.name.empty() || !proc.variables) return;
        m_procSymbol[size_t(p)] = int(m_out.symbols.size());
        CompiledSymbol& s =
            add(proc.result ? SymbolKind::function : SymbolKind::sub, proc.name, "", first, line);
        auto declared = m_declared.find(proc.name);
        if (declared != m_declared.end()) s.declaration_line = declared->second;
        // A FUNCTION's first variable is its result; the parameters follow.
        int skip = proc.result ? 1 : 0;
        // Only MAX_VARIABLES entries are stored, so a larger count is capped before indexing.
        int stored = std::min(proc.variable_count, MAX_VARIABLES);
        std::vector<std::string> params;
        // For a FUNCTION with two parameters: entry 0 is the result, entries 1 and 2 are the
        // parameters, and m_vars becomes 3, so new_locals starts at entry 3.
        for (int i = skip; i < stored && int(params.size()) < proc.param_count; ++i)
            params.push_back(proc.variables[size_t(i)].name);
        s.parameters = params;
        for (const std::string& param : params)
            add(SymbolKind::parameter, param, proc.name, first, line);
        m_vars[size_t(p)] = std::min(stored, skip + int(params.size()));
    }

    void new_locals(const CompilerContext& ctx, int p, int first, int line) {
        const ProcRecord& proc = ctx.procs[size_t(p)];
        // Also skips a procedure that new_procedure has not sized yet.
        if (!proc.variables || !proc.arrays || m_vars.size() <= size_t(p)) return;
        const std::string scope = p == 0 ? std::string() : proc.name;
        int vars = std::min(proc.variable_count, MAX_VARIABLES);
        // seen is a reference into m_vars, so the count persists across calls.
        for (int& seen = m_vars[size_t(p)]; seen < vars; ++seen) {
            const std::string& name = proc.variables[size_t(seen)].name;
            if (!name.empty()) add(SymbolKind::variable, name, scope, first, line);
        }
        int arrays = std::min(proc.array_count, MAX_ARRAYS);
        for (int& seen = m_arrays[size_t(p)]; seen < arrays; ++seen) {
            const ArrayRecord& a = proc.arrays[size_t(seen)];
            if (!a.name.empty())
                add(SymbolKind::array, a.name, scope, first, line).dimensions = a.dimensions;
        }
    }

    CompiledProgram& m_out;
    size_t m_labels = 0, m_declares = 0, m_constants = 0, m_tables = 0, m_globalVars = 0,
           m_globalArrays = 0;
    int m_procs = 0, m_current = 0, m_lastLine = 0;
    std::vector<int> m_procSymbol, m_vars, m_arrays;
    // Maps a declared procedure name to the line it was declared on.
    std::unordered_map<std::string, int> m_declared;
};

} // namespace

// The collector's constructor clears the program's symbols first. When compilation fails, the
// index holds what was collected up to and including the failing line.
CompileMessage compile_with_symbols(std::string_view gb2312_source, CompiledProgram& program) {
    SymbolCollector collector(program);
    return compile_in_memory(gb2312_source, &collector);
}
