/*
 * Runs the compiler on a source held in memory and turns its outcome, its warnings and its symbol
 * table into editor places. diagnose_source converts a UTF-8 source to GB2312, then compiles under
 * compiler_mutex() with the message sink redirected. It then collects the warnings and moves the
 * compiled symbols into Found records. find_places rescans every compiler line with line_tokens
 * and maps each name to a symbol through NameResolver; within the symbol's line span, the first
 * token becomes its definition and every other token is a use. All places stay byte offsets until
 * LineMap turns them into editor lines and UTF-16 columns.
 */
#include "diagnostics/source_diagnostics.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "compiler/compile_detail.h"
#include "compiler/compile_driver.h"
#include "compiler/program_warnings.h"
#include "compiler/source_lines.h"
#include "diagnostics/text_columns.h"
#include "platform/show_message.h"

namespace {

// The GB2312 text the compiler reads, with two ways of counting its lines: the
// compiler's (a line is cut at 512 bytes, its rest is the next line) and the
// editor's. Every place is kept as a byte offset and turned into the editor's
// line and column at the end.
class LineMap {
public:
    explicit LineMap(std::string_view text) : m_text(text) {
        m_editor.push_back(0);
        for (size_t i = 0; i < text.size(); ++i) {
            // For CR LF the CR is stepped over, so the pair adds a single line start after the LF;
            // a lone CR or LF adds one by itself.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (text[i] == '\n' || text[i] == '\r') m_editor.push_back(i + 1);
        }
        // The compiler lines are views into text (their offsets are taken as line.data() -
        // text.data()), so text must outlive the map.
        m_compiler = source_lines(text);
        // A compiler line lies within one editor line; a long editor line is
        // several compiler lines, whose first columns are counted once here so
        // that a place costs no more than its compiler line.
        m_begins.reserve(m_compiler.size());
        m_columns.reserve(m_compiler.size());
        int previous_line = 0;
        for (std::string_view line : m_compiler) {
            size_t begin = size_t(line.data() - text.data());
            int editor = editor_line_of(begin);
            int column = 0;
            // A piece that continues the previous piece's editor line starts where that piece
            // ended: its start column is the previous start column plus the width of all the
            // previous piece's bytes. previous_line starts at 0, which no editor line has, so the
            // first piece starts at column 0.
            if (editor == previous_line && !m_begins.empty())
                column = m_columns.back() + gb2312_column(m_compiler[m_begins.size() - 1],
                                                          m_compiler[m_begins.size() - 1].size());
            m_begins.push_back(begin);
            m_columns.push_back(column);
            previous_line = editor;
        }
    }
    int compiler_lines() const { return int(m_compiler.size()); }
    int editor_lines() const { return int(m_editor.size()); }
    // The text of compiler line n (from 1) and its first byte.
    std::string_view compiler_line(int n, size_t* begin = nullptr) const {
        if (n < 1 || n > compiler_lines()) return {};
        std::string_view line = m_compiler[size_t(n - 1)];
        if (begin) *begin = size_t(line.data() - m_text.data());
        return line;
    }
    // The editor's line (from 1) that holds the byte.
    int editor_line_of(size_t offset) const {
        return int(std::upper_bound(m_editor.begin(), m_editor.end(), offset) - m_editor.begin());
    }
    int editor_line_of_compiler_line(int n) const {
        if (n < 1) return 0;
        if (n > compiler_lines()) return editor_lines();
        return editor_line_of(size_t(m_compiler[size_t(n - 1)].data() - m_text.data()));
    }
    // A place within one compiler line.
    TextRange range(size_t offset, size_t length) const {
        TextRange r;
        r.line = editor_line_of(offset);
        // n counts the compiler pieces that start at or before offset, so piece n - 1 holds it. An
        // offset before the first piece keeps column -1, which means only the line is known.
        size_t n =
            size_t(std::upper_bound(m_begins.begin(), m_begins.end(), offset) - m_begins.begin());
        if (n == 0) return r;
        std::string_view piece = m_compiler[n - 1];
        size_t at = offset - m_begins[n - 1];
        r.column = m_columns[n - 1] + gb2312_column(piece, at);
        // The length is measured from the name's first byte. min keeps substr from throwing when
        // the offset lies past the end of the piece.
        r.length = gb2312_column(piece.substr(std::min(at, piece.size())), length);
        return r;
    }

private:
    std::string_view m_text;
    std::vector<size_t> m_editor;
    std::vector<std::string_view> m_compiler;
    std::vector<size_t> m_begins; // each compiler line's first byte
    std::vector<int> m_columns;   // and its column in its editor line
};

// A symbol while its places are looked for.
struct Found {
    CompiledSymbol compiled;
    bool defined = false; // the definition's place is found
    size_t definition_offset = 0, definition_length = 0;
    std::vector<std::pair<size_t, size_t>> uses; // offset, length
};

bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}
// ASCII only; the bytes of Chinese characters are left as they are.
char upper_char(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

struct Token {
    size_t at, length; // within the line
    std::string upper;
    // The token starts with a digit.
    bool number;
    bool call;        // '(' follows
    bool label_place; // a number where a label may stand
    // Digits at the start of a statement, which define a label.
    bool definition_label;
};

// The names and numbers of a line outside strings and comments.
std::vector<Token> line_tokens(std::string_view line) {
    std::vector<Token> tokens;
    // True at the start of the line, after ':' and after a label. Only there can digits define a
    // label or REM begin a comment.
    bool statement_start = true;
    std::string previous; // the word before, for labels behind GOTO and the like
    // Set once GOTO or GOSUB appears in the statement, so that each number after a comma in "ON X
    // GOTO 10, 20" counts as a label use.
    bool jump_statement = false;
    size_t i = 0;
    auto blank = [&](size_t k) { return k < line.size() && (line[k] == ' ' || line[k] == '\t'); };
    while (i < line.size()) {
        char c = line[i];
        if (c == '"') {
            // A string without a closing quote runs to the end of the line; nothing inside a
            // string becomes a token.
            size_t close = line.find('"', i + 1);
            i = close == std::string_view::npos ? line.size() : close + 1;
            previous.clear();
            statement_start = false;
            continue;
        }
        // An apostrophe outside a string starts a comment that runs to the end of the line.
        if (c == '\'') break;
        if (c == ':') {
            statement_start = true;
            jump_statement = false;
            previous.clear();
            ++i;
            continue;
        }
        // A byte from 0x81 up is taken as the first of a two-byte character and skipped together
        // with the next byte, so a trail byte that looks like a letter is never read as part of a
        // name.
        if (uint8_t(c) >= 0x81) {
            i += 2;
            continue;
        }
        if (letter(c) || digit(c)) {
            size_t a = i;
            bool number = digit(c);
            // A number runs over letters as well as digits; it can be a label only when all of it
            // is digits.
            if (number) {
                while (i < line.size() && (digit(line[i]) || letter(line[i])))
                    ++i;
            } else {
                while (i < line.size() &&
                       (letter(line[i]) || digit(line[i]) || line[i] == '_' || line[i] == '.'))
                    ++i;
                // A single '$' ends a string name, so "A$" is one token.
                if (i < line.size() && line[i] == '$') ++i;
            }
            Token t{a, i - a, {}, number, false, false, false};
            for (size_t k = a; k < i; ++k)
                t.upper += upper_char(line[k]);
            // REM ends the scan only as the first word of a statement; anywhere else it is an
            // ordinary name.
            if (!number && statement_start && t.upper == "REM") break;
            size_t k = i;
            while (blank(k))
                ++k;
            // A name followed by '(' after any blanks is marked as a call or array element, and
            // NameResolver then tries arrays and procedures first.
            t.call = k < line.size() && line[k] == '(';
            if (number) {
                bool all_digits = std::all_of(t.upper.begin(), t.upper.end(), digit);
                // Digits that begin a statement are its label ("10 PRINT").
                t.definition_label = all_digits && statement_start;
                t.label_place =
                    all_digits && (previous == "GOTO" || previous == "GOSUB" ||
                                   previous == "RESTORE" || previous == "THEN" ||
                                   previous == "ELSE" || (previous == "," && jump_statement));
            }
            if (t.upper == "GOTO" || t.upper == "GOSUB") jump_statement = true;
            previous = t.upper;
            // After a label the next word still begins the statement, so the REM in "10 REM x" is
            // recognised. After any other token it does not.
            statement_start = t.definition_label;
            tokens.push_back(std::move(t));
            continue;
        }
        // A comma is remembered for ON ... GOTO lists. Blanks keep the previous word, so the 20 in
        // "GOTO   20" is still marked, and any other sign clears it.
        if (c == ',')
            previous = ",";
        else if (!blank(i))
            previous.clear();
        if (!blank(i)) statement_start = false;
        ++i;
    }
    return tokens;
}

class NameResolver {
public:
    // Sorts the symbols by kind into six maps whose values are indices into found. Parameters,
    // variables and arrays are keyed by scope and name; the rest are keyed by name alone. emplace
    // keeps the first symbol for a key, so a later duplicate is never returned.
    explicit NameResolver(const std::vector<Found>& found) {
        for (size_t i = 0; i < found.size(); ++i) {
            const CompiledSymbol& s = found[i].compiled;
            switch (s.kind) {
            case SymbolKind::label:
                m_labels.emplace(s.name, i);
                break;
            case SymbolKind::sub:
            case SymbolKind::function:
                m_procs.emplace(s.name, i);
                break;
            case SymbolKind::parameter:
            case SymbolKind::variable:
                m_vars.emplace(key(s.scope, s.name), i);
                break;
            case SymbolKind::array:
                m_arrays.emplace(key(s.scope, s.name), i);
                break;
            case SymbolKind::constant:
            case SymbolKind::global_variable:
                m_globalVars.emplace(s.name, i);
                break;
            case SymbolKind::constant_table:
            case SymbolKind::global_array:
                m_globalArrays.emplace(s.name, i);
                break;
            }
        }
    }
    // The symbol a token on a line of the scope means, -1 for none.
    long resolve(const Token& t, const std::string& scope) const {
        // A number means a label only where line_tokens marked a label place or a definition; the
        // 10 of "X = 10" resolves to nothing.
        if (t.number) {
            if (!t.label_place && !t.definition_label) return -1;
            return get(m_labels, t.upper);
        }
        std::string k = key(scope, t.upper);
        // For "A(I)" a local array comes first, then a global array or constant table, then a SUB
        // or FUNCTION.
        if (t.call) {
            for (long s : {get(m_arrays, k), get(m_globalArrays, t.upper), get(m_procs, t.upper)})
                if (s >= 0) return s;
        }
        // A FUNCTION's name inside its body is its result.
        if (!scope.empty() && t.upper == scope) return get(m_procs, t.upper);
        // A plain name tries the scope's variables and parameters, then constants and global
        // variables, then procedures, and labels last, as for "GOSUB DONE".
        for (long s : {get(m_vars, k), get(m_globalVars, t.upper), get(m_procs, t.upper),
                       get(m_labels, t.upper)})
            if (s >= 0) return s;
        return -1;
    }

private:
    // A token never contains '\n', so "SHOW" and "N" give the key "SHOW\nN", which cannot clash
    // with any other scope and name pair.
    static std::string key(const std::string& scope, const std::string& name) {
        return scope + '\n' + name;
    }
    template <typename Map>
    static long get(const Map& map, const std::string& k) {
        auto it = map.find(k);
        return it == map.end() ? -1 : long(it->second);
    }
    std::unordered_map<std::string, size_t> m_labels, m_procs, m_vars, m_arrays, m_globalVars,
        m_globalArrays;
};

// Every name of the source found as a definition or a use of its symbol.
void find_places(const LineMap& lines, const CompiledProgram& program, std::vector<Found>& found) {
    NameResolver resolver(found);
    for (int n = 1; n <= lines.compiler_lines(); ++n) {
        size_t begin = 0;
        std::string_view text = lines.compiler_line(n, &begin);
        // line_scope is indexed by compiler line number, and lines past its end take its last
        // entry. A value of 0 or more is the index in found of the line's SUB or FUNCTION, and
        // that symbol's name becomes the scope.
        int proc = n < int(program.line_scope.size()) ? program.line_scope[size_t(n)]
                                                      : program.line_scope.back();
        std::string scope = proc >= 0 ? found[size_t(proc)].compiled.name : std::string();
        for (const Token& t : line_tokens(text)) {
            long s = resolver.resolve(t, scope);
            if (s < 0) continue;
            Found& f = found[size_t(s)];
            size_t offset = begin + t.at;
            if (!f.defined && n >= f.compiled.first_line && n <= f.compiled.last_line) {
                f.defined = true;
                f.definition_offset = offset;
                f.definition_length = t.length;
            } else {
                f.uses.emplace_back(offset, t.length);
            }
        }
    }
}

// The word for each kind that opens describe_symbol's text.
std::string kind_word(const SourceSymbol& s) {
    switch (s.kind) {
    case SymbolKind::label:
        return "标号";
    case SymbolKind::sub:
        return "SUB";
    case SymbolKind::function:
        return "FUNCTION";
    case SymbolKind::parameter:
        return "参数";
    case SymbolKind::variable:
        return "变量";
    case SymbolKind::array:
        return "数组";
    case SymbolKind::constant:
        return "常量";
    case SymbolKind::constant_table:
        return "常量数组";
    case SymbolKind::global_variable:
        return "全局变量";
    case SymbolKind::global_array:
        return "全局数组";
    }
    return {};
}

// A place with column -1 covers the whole line. Otherwise the end is inclusive, so a cursor just
// after the name still hits it: column 4 with length 4 covers columns 4 to 8.
bool within(const TextRange& r, int line, int column) {
    if (r.line != line) return false;
    if (r.column < 0) return true;
    return column >= r.column && column <= r.column + r.length;
}

} // namespace

SourceDiagnostics diagnose_source(std::string_view bytes) {
    SourceDiagnostics out;
    out.encoding = source_encoding(bytes);
    std::string converted;
    std::string_view text = bytes;
    // A UTF-8 source is compiled as its GB2312 conversion. text then views converted, which lives
    // until the function returns.
    if (out.encoding == SourceEncoding::utf8) {
        SourceProblem problem;
        if (!utf8_source_to_gb2312(bytes, converted, problem)) {
            // If the conversion fails, the map is built on the original bytes only to count the
            // lines and to turn the problem's compiler line into an editor line; no compile runs.
            LineMap map(bytes);
            out.line_count = map.editor_lines();
            out.outcome.message = MSG_CANNOT_OPEN_SOURCE;
            out.outcome.text = source_problem_text(problem);
            out.outcome.place.line = map.editor_line_of_compiler_line(problem.line);
            return out;
        }
        text = converted;
    }
    LineMap lines(text);
    out.line_count = lines.editor_lines();
    CompiledProgram program;
    {
        // The lock covers every step that reads or resets the compiler's globals, from the compile
        // through compile_reset_state.
        std::lock_guard<std::mutex> lock(compiler_mutex());
        std::string shown;
        // Messages the compiler would show go into shown instead, and the previous sink is put
        // back before the lock is released.
        MessageSink previous = set_message_sink([&](const std::string& t) { shown = t; });
        CompileMessage message = compile_with_symbols(text, program);
        set_message_sink(previous);
        out.outcome.message = message;
        out.outcome.success = message == MSG_SUCCESS;
        out.outcome.text = shown;
        out.outcome.detail = last_compile_detail();
        out.outcome.place.line = lines.editor_line_of_compiler_line(last_reported_line());
        // Resetting the compiler's state keeps one run's errors out of the next call, as
        // RepeatedCallsAreIndependent checks.
        compile_reset_state();
    }
    for (const ProgramWarning& w : find_program_warnings(text)) {
        SourceWarning warning;
        warning.place.line = lines.editor_line_of_compiler_line(w.line);
        warning.text = w.text;
        out.warnings.push_back(std::move(warning));
    }
    // found holds one record per compiled symbol at the same index. The procedure indices in
    // line_scope and NameResolver's map values rely on this.
    std::vector<Found> found(program.symbols.size());
    for (size_t i = 0; i < found.size(); ++i)
        found[i].compiled = std::move(program.symbols[i]);
    find_places(lines, program, found);
    out.symbols.reserve(found.size());
    for (Found& f : found) {
        CompiledSymbol& c = f.compiled;
        SourceSymbol s;
        s.kind = c.kind;
        s.name = std::move(c.name);
        s.scope = std::move(c.scope);
        // The type is read from the name: a trailing '$' means a string.
        s.string = !s.name.empty() && s.name.back() == '$';
        // When no token was found in the symbol's line span, only its first line is known and the
        // column stays -1.
        if (f.defined)
            s.definition = lines.range(f.definition_offset, f.definition_length);
        else
            s.definition.line = lines.editor_line_of_compiler_line(c.first_line);
        s.declaration_line = lines.editor_line_of_compiler_line(c.declaration_line);
        s.end_line = lines.editor_line_of_compiler_line(c.end_line);
        s.parameters = std::move(c.parameters);
        s.dimensions = c.dimensions;
        for (auto [offset, length] : f.uses)
            s.uses.push_back(lines.range(offset, length));
        out.symbols.push_back(std::move(s));
    }
    return out;
}

// Returns the first SUB or FUNCTION, in symbol order, whose definition line is at or before line
// and whose END line, if any, is at or after it. A procedure without an END line covers every
// later line.
std::string SourceDiagnostics::scope_at(int line) const {
    for (const SourceSymbol& s : symbols)
        if ((s.kind == SymbolKind::sub || s.kind == SymbolKind::function) &&
            line >= s.definition.line && (s.end_line == 0 || line <= s.end_line))
            return s.name;
    return {};
}

// A definition is tested only when its column is known, because a column of -1 would match the
// whole line. The first symbol in order with a hit wins.
const SourceSymbol* SourceDiagnostics::symbol_at(int line, int column) const {
    for (const SourceSymbol& s : symbols) {
        if (s.definition.column >= 0 && within(s.definition, line, column)) return &s;
        for (const TextRange& r : s.uses)
            if (within(r, line, column)) return &s;
    }
    return nullptr;
}

const SourceSymbol* SourceDiagnostics::find_symbol(std::string_view name, int line) const {
    std::string upper(name);
    for (char& c : upper)
        c = upper_char(c);
    std::string scope = scope_at(line);
    const SourceSymbol* global = nullptr;
    for (const SourceSymbol& s : symbols) {
        if (s.name != upper) continue;
        if (!s.scope.empty() || s.kind == SymbolKind::variable || s.kind == SymbolKind::array) {
            if (s.scope == scope) return &s;
        } else if (!global) {
            global = &s;
        }
    }
    return global;
}

// Procedures list their parameters and, for a FUNCTION, the result type. Labels get nothing
// between the name and the line. The rest get their type, their dimensions when non-zero, and
// their owner. The definition line always follows, and the DECLARE line only when it is known.
std::string describe_symbol(const SourceSymbol& s) {
    std::string text = kind_word(s) + " " + s.name;
    if (s.kind == SymbolKind::sub || s.kind == SymbolKind::function) {
        text += "(";
        for (size_t i = 0; i < s.parameters.size(); ++i)
            text += (i ? ", " : "") + s.parameters[i];
        text += ")";
        if (s.kind == SymbolKind::function) text += s.string ? "，返回字符串" : "，返回数值";
    } else if (s.kind != SymbolKind::label) {
        text += s.string ? "（字符串" : "（数值";
        if (s.dimensions) text += "，" + std::to_string(s.dimensions) + " 维";
        text += "）";
        if (!s.scope.empty()) text += "，属于 " + s.scope;
    }
    text += "，第 " + std::to_string(s.definition.line) + " 行定义";
    if (s.declaration_line) text += "，第 " + std::to_string(s.declaration_line) + " 行声明";
    return text;
}
