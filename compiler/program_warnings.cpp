/*
 * Looks over a program's source, without compiling it, for likely mistakes in it. The source is
 * split into statements as the compiler splits them; Checker first collects labels, procedure
 * names and string constants, then walks the statements in order with a stack of open blocks, the
 * open SELECT levels and the routines the current statement belongs to, noting calls and jumps.
 * After the walk it checks GOTOs out of a SELECT and the deepest call chain, then sorts the
 * warnings stably by line. UTF-8 sources are turned into GB2312 first.
 */
#include "compiler/program_warnings.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "compiler/compiler_context.h"
#include "compiler/scanners.h"
#include "compiler/source_encoding.h"
#include "compiler/source_lines.h"
#include "platform/byte_file.h"
#include "platform/gb2312.h"

namespace {
// Return addresses that can be held at once, shared by GOSUB and SUB/FUNCTION calls, as the chain
// warning states.
constexpr int MAX_RETURN_ADDRESSES = 5;
// A known concatenation longer than this many bytes gets the Var Too Long! warning.
constexpr size_t MAX_STRING_TEXT = 31;
// Distinct caller and callee pairs kept; past this the call chains are not checked at all.
constexpr size_t MAX_CALLS = 100000;

// One statement between colons; line is the 1-based source line, blank lines counted.
struct SourceStatement {
    int line;
    std::string label; // the line-number label before the line's first statement
    std::string text;  // trimmed, comment and line-number label cut off
    std::string upper; // the same upper-cased outside quotes
};

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Blanks are spaces and tabs; a carriage return is cut only at the end, which takes care of CRLF
// lines.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a]))
        ++a;
    while (b > a && (blank(s[b - 1]) || s[b - 1] == '\r'))
        --b;
    return s.substr(a, b - a);
}

// Each double quote flips the state, so after an unclosed quote the rest stays as written.
std::string upper_outside_quotes(const std::string& s) {
    std::string out = s;
    bool quoted = false;
    for (char& c : out) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted)
            c = upper(c);
    }
    return out;
}

// The word must be followed by the end or by a character that can't go on a name: "FOR" starts
// "FOR I = 1" but not "FORMAT" or "FOR$".
bool starts_with_word(const std::string& upper_text, const char* word) {
    size_t n = std::char_traits<char>::length(word);
    return upper_text.compare(0, n, word) == 0 &&
           (upper_text.size() == n || !(is_letter(upper_text[n]) || is_digit(upper_text[n]) ||
                                        upper_text[n] == '_' || upper_text[n] == '$'));
}

// The word's place outside quotes, as a whole word; npos when absent.
size_t find_word(const std::string& upper_text, const char* word, size_t from = 0) {
    size_t n = std::char_traits<char>::length(word);
    bool quoted = false;
    // Quotes are tracked from the start even when from lies later, so a word in a string after
    // from is still skipped; a match needs a blank or the text's end on each side.
    for (size_t i = 0; i < upper_text.size(); ++i) {
        if (upper_text[i] == '"') quoted = !quoted;
        if (quoted || i < from) continue;
        if (upper_text.compare(i, n, word) != 0) continue;
        bool before = i == 0 || blank(upper_text[i - 1]);
        bool after = i + n == upper_text.size() || blank(upper_text[i + n]);
        if (before && after) return i;
    }
    return std::string::npos;
}

// The statements of the source as the compiler splits them.
std::vector<SourceStatement> split_source(std::string_view source) {
    std::vector<SourceStatement> out;
    int line = 0;
    for (std::string_view whole : source_lines(source)) {
        ++line;
        std::string text = trim(std::string(whole));
        if (text.empty()) continue;
        // Line-number labels.
        size_t digits = 0;
        while (digits < text.size() && is_digit(text[digits]))
            ++digits;
        std::string label;
        // Digits form a label when the end, a blank or a letter follows: "10PRINT X" gives label
        // "10" and text "PRINT X", while "10.5" keeps its digits.
        if (digits && (digits == text.size() || blank(text[digits]) || is_letter(text[digits]))) {
            label = text.substr(0, digits);
            text = trim(text.substr(digits));
        }
        std::string head = upper_outside_quotes(text.substr(0, 4));
        // A REM line is dropped whole, label included; only its first four characters are looked
        // at.
        if (head == "REM " || head == "REM") continue;
        bool quoted = false;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            // Index text.size() reads as a ':' so the last piece is flushed by the same code.
            char c = i < text.size() ? text[i] : ':';
            if (c == '"') quoted = !quoted;
            if (quoted) continue;
            // An apostrophe outside quotes cuts off the rest of the line and ends the current
            // piece.
            if (c == '\'') {
                text.resize(i);
                c = ':';
            }
            if (c != ':') continue;
            std::string piece = trim(text.substr(start, i - start));
            // A named label alone on its line keeps its colon.
            if (start == 0 && i < text.size() && trim(text.substr(i + 1)).empty()) piece += ':';
            // Empty pieces are dropped unless they carry the line-number label, so a bare "10"
            // still yields a statement; the label goes with the first piece only.
            if (!piece.empty() || !label.empty())
                out.push_back({line, label, piece, upper_outside_quotes(piece)});
            label.clear();
            start = i + 1;
            if (i >= text.size()) break;
        }
    }
    return out;
}

// Warning texts are UTF-8, so quoted GB2312 source text is converted for them.
std::string utf8(const std::string& gb2312) {
    return gb2312_to_utf8_lossy(gb2312);
}

// The first quoted text with a lower-case letter, with its quotes; empty when none.
std::string lower_case_quote(const std::string& text) {
    size_t i = 0;
    while ((i = text.find('"', i)) != std::string::npos) {
        size_t close = text.find('"', i + 1);
        if (close == std::string::npos) close = text.size();
        for (size_t k = i + 1; k < close; ++k) {
            // A byte at 0x80 or above starts a two-byte character and is stepped over with the
            // byte behind it.
            if (uint8_t(text[k]) >= 0x80) {
                ++k; // the second byte of a GB2312 character
                continue;
            }
            // An unclosed quote runs to the end of the text.
            if (text[k] >= 'a' && text[k] <= 'z') return text.substr(i, close + 1 - i);
        }
        i = close + 1;
    }
    return {};
}

// A name starts with a letter, goes on over letters, digits, '_' and '.', and may end in one '$';
// with no letter at at, the name is empty and end stays at at.
std::string name_at(const std::string& upper_text, size_t at, size_t* end = nullptr) {
    std::string name;
    if (at < upper_text.size() && is_letter(upper_text[at])) {
        while (at < upper_text.size() && (is_letter(upper_text[at]) || is_digit(upper_text[at]) ||
                                          upper_text[at] == '_' || upper_text[at] == '.'))
            name += upper_text[at++];
        if (at < upper_text.size() && upper_text[at] == '$') name += upper_text[at++];
    }
    if (end) *end = at;
    return name;
}

size_t skip(const std::string& s, size_t at) {
    while (at < s.size() && blank(s[at]))
        ++at;
    return at;
}

// The longest known length of a run of string terms joined by '+', or 0.
size_t known_concatenation(const std::string& upper_text,
                           const std::map<std::string, size_t>& string_constants) {
    // A literal adds its length, a '$' name its CONST length or 0, and an argument list in
    // brackets is passed over: with CONST P$ holding 26 letters, A$ = P$ + "123456" has a run of
    // two terms worth 32.
    size_t best = 0;
    size_t i = 0;
    while (i < upper_text.size()) {
        size_t known = 0;
        int terms = 0;
        size_t at = i;
        for (;;) {
            at = skip(upper_text, at);
            size_t term_end = at;
            if (at < upper_text.size() && upper_text[at] == '"') {
                size_t close = upper_text.find('"', at + 1);
                if (close == std::string::npos) close = upper_text.size();
                known += close - at - 1;
                term_end = close + 1;
            } else {
                std::string name = name_at(upper_text, at, &term_end);
                if (name.empty() || name.back() != '$') {
                    // Every tail of a name without '$' is one too: go on behind it,
                    // not a character on (a line of one long name was quadratic).
                    if (!name.empty()) at = term_end;
                    break;
                }
                auto constant = string_constants.find(name);
                if (constant != string_constants.end()) known += constant->second;
                size_t open = skip(upper_text, term_end);
                if (open < upper_text.size() && upper_text[open] == '(') {
                    int depth = 0;
                    bool quoted = false;
                    for (term_end = open; term_end < upper_text.size(); ++term_end) {
                        char c = upper_text[term_end];
                        if (c == '"') quoted = !quoted;
                        if (quoted) continue;
                        if (c == '(') ++depth;
                        if (c == ')' && --depth == 0) break;
                    }
                    ++term_end;
                }
            }
            ++terms;
            at = skip(upper_text, term_end);
            if (at < upper_text.size() && upper_text[at] == '+') {
                ++at;
                continue;
            }
            break;
        }
        // A single term is no concatenation and never counts.
        if (terms >= 2) best = std::max(best, known);
        // Go on from the next quote or name.
        i = std::max(at, i + 1);
    }
    return best;
}

enum BlockKind { B_IF, B_SELECT, B_DO, B_FOR, B_WHILE, B_PROC };

// One edge of the call graph that check_call_chains follows.
struct Call {
    int line;
    std::string from; // routine: "" the main program, a procedure's or a label's name
    std::string to;
    std::string written; // as the warning names it
};

// All state of one pass; run fills it and never resets it, so one Checker serves one run.
class Checker {
public:
    explicit Checker(std::string_view source) : m_statements(split_source(source)) {}

    // Names go first so a GOSUB or call to a label or SUB written further down is already known.
    std::vector<ProgramWarning> run() {
        collect_names();
        for (size_t i = 0; i < m_statements.size(); ++i) {
            look_at(i);
            look_for_learner_traps(i);
        }
        check_jumps_out_of_select();
        check_call_chains();
        // Being stable, the sort keeps warnings on one line in the order they were found.
        std::stable_sort(
            m_warnings.begin(), m_warnings.end(),
            [](const ProgramWarning& a, const ProgramWarning& b) { return a.line < b.line; });
        return m_warnings;
    }

private:
    struct Block {
        BlockKind kind;
        int select = -1; // for B_SELECT: its index in m_selects
    };
    // The SELECT's first and last source lines; last stays 0 while it is open.
    struct Select {
        int first, last;
    };
    // A GOTO written inside a SELECT, with the index of the innermost open one.
    struct Jump {
        int line;
        std::string label;
        int select;
    };

    void warn(int line, const std::string& text) { m_warnings.push_back({line, text}); }

    // One call from a routine to another is enough to follow; a source with
    // more pairs than any program has is not followed at all.
    void add_call(Call call) {
        if (m_calls.size() >= MAX_CALLS) {
            m_tooManyCalls = true;
            return;
        }
        // Only the first call of each pair is kept, with its line and wording; later ones add
        // nothing to a chain's depth.
        if (m_callPairs.insert({call.from, call.to}).second) m_calls.push_back(std::move(call));
    }

    void collect_names() {
        for (size_t i = 0; i < m_statements.size(); ++i) {
            const std::string& u = m_statements[i].upper;
            size_t end = 0;
            std::string word = name_at(u, 0, &end);
            // A statement of one name and a colon is a named label, as split_source keeps it; a
            // later label of the same name replaces the earlier index.
            if (!word.empty() && end < u.size() && u[end] == ':' && end + 1 == u.size())
                m_labels[word] = int(i);
            if (!m_statements[i].label.empty()) m_labels[m_statements[i].label] = int(i);
            // DECLARE headers count too, so a procedure declared before its body is already known.
            for (const char* head : {"SUB ", "FUNCTION ", "DECLARE SUB ", "DECLARE FUNCTION "}) {
                if (u.compare(0, std::char_traits<char>::length(head), head) != 0) continue;
                std::string name = name_at(u, skip(u, std::char_traits<char>::length(head)));
                if (!name.empty()) m_procedures.insert(name);
            }
            if (starts_with_word(u, "CONST")) {
                size_t name_end = 0;
                std::string name = name_at(u, skip(u, 5), &name_end);
                size_t eq = skip(u, name_end);
                // Only a string name given a quoted literal has a known length, in bytes between
                // the quotes: CONST T$ = "ABC" stores 3.
                if (name.size() > 1 && name.back() == '$' && eq < u.size() && u[eq] == '=') {
                    size_t q = skip(u, eq + 1);
                    size_t close = u.find('"', q + 1);
                    if (q < u.size() && u[q] == '"' && close != std::string::npos)
                        m_stringConstants[name] = close - q - 1;
                }
            }
        }
    }

    // Calls and jumps anywhere in a statement's text.
    void look_for_calls(int line, const std::string& u) {
        for (const char* word : {"GOSUB", "GOTO"}) {
            for (size_t at = find_word(u, word); at != std::string::npos;
                 at = find_word(u, word, at + 1)) {
                size_t p = skip(u, at + std::char_traits<char>::length(word));
                // ON ... GOSUB names several labels.
                for (;;) {
                    size_t end = p;
                    while (end < u.size() &&
                           (is_letter(u[end]) || is_digit(u[end]) || u[end] == '_'))
                        ++end;
                    std::string label = u.substr(p, end - p);
                    if (label.empty()) break;
                    // word[2] tells GOSUB from GOTO. A GOSUB is a call from every routine the
                    // statement belongs to; a GOTO matters only inside a SELECT, where it is kept
                    // for check_jumps_out_of_select.
                    if (word[2] == 'S') {
                        for (const std::string& r : m_routines)
                            add_call({line, r, label, "GOSUB " + label});
                    } else if (!m_selectStack.empty()) {
                        m_jumps.push_back({line, label, m_selectStack.back()});
                    }
                    p = skip(u, end);
                    if (p >= u.size() || u[p] != ',') break;
                    p = skip(u, p + 1);
                }
            }
        }
        // SUB, FUNCTION and DECLARE headers name procedures without calling them.
        if (starts_with_word(u, "SUB") || starts_with_word(u, "FUNCTION") ||
            starts_with_word(u, "DECLARE"))
            return;
        // Outside quotes, a known procedure name that starts a word and is followed by '(' counts
        // as a call; i then moves to the name's end.
        bool quoted = false;
        for (size_t i = 0; i < u.size(); ++i) {
            if (u[i] == '"') quoted = !quoted;
            bool inside_word = i > 0 && (is_letter(u[i - 1]) || is_digit(u[i - 1]) ||
                                         u[i - 1] == '_' || u[i - 1] == '.');
            if (quoted || !is_letter(u[i]) || inside_word) continue;
            size_t end = 0;
            std::string name = name_at(u, i, &end);
            size_t open = skip(u, end);
            if (m_procedures.count(name) && open < u.size() && u[open] == '(')
                for (const std::string& r : m_routines)
                    add_call({line, r, name, name + "()"});
            i = end - 1;
        }
    }

    void check_condition(int line, const std::string& text, size_t from, const char* keyword) {
        // The upper-cased copy has the same length, so the index of THEN serves in text too.
        size_t then = find_word(upper_outside_quotes(text), "THEN", from);
        std::string condition =
            text.substr(from, then == std::string::npos ? std::string::npos : then - from);
        std::string quote = lower_case_quote(condition);
        if (!quote.empty())
            warn(line, std::string(keyword) + " 条件里的引号文字会被转成大写：" + utf8(quote) +
                           " 比较的是 " + utf8(to_upper(quote)));
    }

    static std::string to_upper(std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return s;
    }

    void warn_leaving_select(int line, const std::string& written) {
        warn(line, written +
                       " 跳出了 CASE 分支，SELECT 层没有结束；同时未结束的 SELECT 只能有 3 层，"
                       "第 4 层会以 Nesting Too Many 结束运行");
    }

    // A jump out of the innermost block of the kind, past a SELECT level.
    void check_exit(int line, BlockKind kind, const char* written) {
        // Open blocks are walked from the innermost: the matching kind or a procedure ends the
        // search quietly, a SELECT met first warns, as in DO, SELECT CASE X, CASE 1, EXIT DO.
        for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
            if (it->kind == kind) return;
            if (it->kind == B_PROC) return;
            if (it->kind == B_SELECT) {
                warn_leaving_select(line, written);
                return;
            }
        }
    }

    void open(BlockKind kind) { m_blocks.push_back({kind}); }
    void close(BlockKind kind, int line) {
        // The innermost block of the kind closes together with any still open inside it; a close
        // with no match is ignored.
        for (size_t k = m_blocks.size(); k-- > 0;) {
            if (m_blocks[k].kind != kind) continue;
            if (kind == B_SELECT && m_blocks[k].select >= 0) {
                m_selects[size_t(m_blocks[k].select)].last = line;
                // The SELECT leaves the stack that GOTOs are filed under.
                if (!m_selectStack.empty()) m_selectStack.pop_back();
            }
            m_blocks.resize(k);
            return;
        }
    }

    void look_at(size_t index) {
        const SourceStatement& s = m_statements[index];
        const std::string& u = s.upper;
        // Which GOSUB routines this statement belongs to: a label opens one, an
        // unconditional RETURN ends them.
        std::string first = s.label.empty() ? name_at(u, 0) : s.label;
        // The first word opens a routine only when it is a label whose recorded statement is this
        // one, so a statement that merely starts with a label's name opens nothing.
        auto label = m_labels.find(first);
        if (label != m_labels.end() && label->second == int(index)) m_routines.insert(first);
        look_for_calls(s.line, u);
        size_t concatenation = known_concatenation(u, m_stringConstants);
        if (concatenation > MAX_STRING_TEXT)
            warn(s.line, "字符串连接的已知长度已有 " + std::to_string(concatenation) +
                             " 字节，超过 31 字节；运行时会以 Var Too Long! 结束");

        if (starts_with_word(u, "IF")) {
            check_condition(s.line, s.text, 2, "IF");
            size_t then = find_word(u, "THEN");
            // IF opens a block only when THEN ends the statement; anything after THEN makes a
            // one-line IF.
            if (then != std::string::npos && skip(u, then + 4) == u.size())
                open(B_IF);
            else
                check_single_line_if(s.line, s.text, u);
        } else if (u.compare(0, 8, "ELSE IF ") == 0) {
            check_condition(s.line, s.text, 7, "ELSE IF");
        } else if (starts_with_word(u, "END")) {
            std::string second = name_at(u, skip(u, 3));
            if (second == "IF")
                close(B_IF, s.line);
            else if (second == "SELECT")
                close(B_SELECT, s.line);
            else if (second == "SUB" || second == "FUNCTION") {
                close(B_PROC, s.line);
                // After END SUB or END FUNCTION the statements belong to the main program alone.
                m_routines = {""};
            }
        } else if (u.compare(0, 12, "SELECT CASE ") == 0) {
            size_t at = skip(u, 12);
            size_t name_end = 0;
            std::string name = name_at(u, at, &name_end);
            size_t rest = skip(u, name_end);
            // A name followed by anything but a '(' subscript means an expression: "SELECT CASE A
            // + 1" warns that only A is used.
            if (!name.empty() && rest < u.size() && u[rest] != '(')
                warn(s.line, "SELECT CASE 只按变量 " + name + " 选择，后面的 " +
                                 utf8(s.text.substr(rest)) + " 不起作用；先把表达式赋给一个变量");
            // last stays 0 until END SELECT.
            m_selects.push_back({s.line, 0});
            m_selectStack.push_back(int(m_selects.size() - 1));
            m_blocks.push_back({B_SELECT, int(m_selects.size() - 1)});
        } else if (starts_with_word(u, "DO")) {
            open(B_DO);
        } else if (starts_with_word(u, "LOOP")) {
            close(B_DO, s.line);
        } else if (starts_with_word(u, "FOR")) {
            open(B_FOR);
        } else if (starts_with_word(u, "NEXT")) {
            close(B_FOR, s.line);
        } else if (starts_with_word(u, "WHILE")) {
            open(B_WHILE);
        } else if (starts_with_word(u, "WEND")) {
            close(B_WHILE, s.line);
        } else if (starts_with_word(u, "SUB") || starts_with_word(u, "FUNCTION")) {
            open(B_PROC);
            std::string name = name_at(u, skip(u, u[0] == 'S' ? 3 : 8));
            m_routines = {name};
        } else if (u == "EXIT DO") {
            check_exit(s.line, B_DO, "EXIT DO");
        } else if (u == "EXIT FOR") {
            check_exit(s.line, B_FOR, "EXIT FOR");
        } else if (u == "RETURN") {
            // A plain RETURN ends every label routine: procedures stay, and when none is left the
            // statement is back in the main program.
            check_exit(s.line, B_PROC, "RETURN");
            m_routines.erase(std::string());
            std::set<std::string> keep;
            for (const std::string& r : m_routines)
                if (m_procedures.count(r)) keep.insert(r);
            m_routines = keep;
            if (m_routines.empty()) m_routines.insert(std::string());
        }
    }

    // Traps a learner falls into: parameters assigned inside their procedure,
    // FOR loops that wrap past 32767, an EXIT IF with nothing after it to skip,
    // a PRINT whose ';' is meant to keep INPUT on its row.
    void look_for_learner_traps(size_t index) {
        const SourceStatement& s = m_statements[index];
        const std::string& u = s.upper;
        const SourceStatement* next =
            index + 1 < m_statements.size() ? &m_statements[index + 1] : nullptr;
        // The header fills m_parameters and END SUB or END FUNCTION empties it, so assignments are
        // checked only inside a body.
        if (starts_with_word(u, "SUB") || starts_with_word(u, "FUNCTION")) {
            open_parameters(u);
        } else if (starts_with_word(u, "END")) {
            std::string second = name_at(u, skip(u, 3));
            if (second == "SUB" || second == "FUNCTION") m_parameters.clear();
        }
        if (!m_parameters.empty()) check_parameter_assignment(s.line, u);
        if (starts_with_word(u, "FOR")) check_for_range(s.line, u);
        // EXIT IF is warned of only when the next statement ends or leaves the branch.
        if (u == "EXIT IF" && next &&
            (next->upper == "END IF" || next->upper == "ELSE" ||
             starts_with_word(next->upper, "ELSE")))
            warn(s.line,
                 "EXIT IF 是它所在分支的最后一句，什么也不做：分支结束时本来就跳到 END IF 后面");
        if (starts_with_word(u, "PRINT") && !u.empty() && u.back() == ';' && next &&
            starts_with_word(next->upper, "INPUT"))
            warn(s.line,
                 "PRINT 末尾的 ; 不起作用：PRINT 之后总是换行，接着的 INPUT 仍在新的一行输入");
    }

    // "SUB NAME(A, B$)" or "FUNCTION NAME(A)": the parameters of the body below.
    void open_parameters(const std::string& u) {
        m_parameters.clear();
        // "SUB" or "FUNCTION" taken from the header, chosen by its first letter.
        m_procedure = u.substr(0, u[0] == 'S' ? 3 : 8);
        size_t end = 0;
        std::string name = name_at(u, skip(u, m_procedure.size()), &end);
        m_procedure += " " + name;
        size_t open = skip(u, end);
        if (open >= u.size() || u[open] != '(') return;
        // The list runs to the first ')'; names are taken until an entry doesn't start with a
        // letter.
        size_t close = u.find(')', open);
        std::string list =
            u.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        size_t at = 0;
        while (at < list.size()) {
            size_t name_end = 0;
            std::string parameter = name_at(list, skip(list, at), &name_end);
            if (!parameter.empty()) m_parameters[parameter] = false;
            size_t comma = list.find(',', name_end);
            if (parameter.empty() || comma == std::string::npos) break;
            at = comma + 1;
        }
    }

    // The variable a statement (or the branch of a one-line IF) writes to.
    static std::string written_name(const std::string& u) {
        // For INC, DEC, INPUT and READ the first name after the word is the one written; otherwise
        // only a name followed by '=': "LET A = 1" and "FOR A = 1 TO 9" give A, "A(1) = 2" gives
        // nothing.
        size_t at = 0;
        for (const char* head : {"LET", "INC", "DEC", "FOR", "INPUT", "READ"})
            if (starts_with_word(u, head)) at = skip(u, std::char_traits<char>::length(head));
        size_t end = 0;
        std::string name = name_at(u, at, &end);
        if (name.empty()) return {};
        if (starts_with_word(u, "INC") || starts_with_word(u, "DEC") ||
            starts_with_word(u, "INPUT") || starts_with_word(u, "READ"))
            return name;
        size_t eq = skip(u, end);
        return eq < u.size() && u[eq] == '=' ? name : std::string();
    }

    void check_parameter_assignment(int line, const std::string& u) {
        std::vector<std::string> parts{u};
        // For a one-line IF the text after THEN and after ELSE is looked at; the condition is not.
        if (starts_with_word(u, "IF")) {
            parts.clear();
            for (const char* word : {"THEN", "ELSE"}) {
                size_t at = find_word(u, word);
                if (at != std::string::npos) parts.push_back(u.substr(skip(u, at + 4)));
            }
        }
        for (const std::string& part : parts) {
            auto parameter = m_parameters.find(written_name(part));
            if (parameter == m_parameters.end() || parameter->second) continue;
            parameter->second = true; // once per parameter
            warn(line, m_procedure + " 给参数 " + parameter->first +
                           " 赋值：调用者传入变量时，返回后那个变量也会变成这个值");
        }
    }

    // FOR V = A TO B [STEP S] with B and S written as numbers: a counter whose
    // last value takes one more step past 32767 (or -32768) wraps round, and the
    // loop never ends.
    void check_for_range(int line, const std::string& u) {
        size_t to = find_word(u, "TO");
        if (to == std::string::npos) return;
        size_t step = find_word(u, "STEP", to);
        long bound = 0, increment = 1;
        std::string bound_text =
            trim(u.substr(to + 2, step == std::string::npos ? std::string::npos : step - to - 2));
        if (!plain_number(bound_text, bound)) return;
        if (step != std::string::npos && !plain_number(trim(u.substr(step + 4)), increment)) return;
        // A step of 0 is left unchecked, which also keeps it out of the division below.
        if (increment == 0) return;
        // With a written start the counter's last value is known; otherwise it
        // may be the bound itself.
        long last = bound, start = 0;
        size_t eq = u.find('=');
        if (eq != std::string::npos && eq < to &&
            plain_number(trim(u.substr(eq + 1, to - eq - 1)), start)) {
            // A loop whose start already lies past the bound runs no step, so nothing wraps.
            if ((increment > 0 && start > bound) || (increment < 0 && start < bound)) return;
            // For FOR I = 1 TO 32766 STEP 2 the last value is 1 + 32765 / 2 * 2 = 32765 and the
            // next, 32767, still fits; FOR I = 1 TO 32767 gives 32768 next and warns.
            last = start + (bound - start) / increment * increment;
        }
        long after = last + increment;
        if (after <= 32767 && after >= -32768) return;
        std::string name = name_at(u, skip(u, 3));
        warn(line, "FOR " + name + " 到 " + std::to_string(bound) + "、步长 " +
                       std::to_string(increment) + "：计数器最后一步会越过 " +
                       (after > 32767 ? "32767" : "-32768") + " 变成" +
                       (after > 32767 ? "负数" : "正数") + "，循环不会结束");
    }

    // A decimal number with an optional sign, nothing else.
    static bool plain_number(const std::string& text, long& value) {
        size_t at = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
        // At most six digits after any sign, which keeps stol within range.
        if (at == text.size() || text.size() - at > 6) return false;
        for (size_t i = at; i < text.size(); ++i)
            if (!is_digit(text[i])) return false;
        value = std::stol(text);
        return true;
    }

    void check_single_line_if(int line, const std::string& text, const std::string& u) {
        // The branch before an ELSE is upper-cased with the condition.
        size_t then = find_word(u, "THEN");
        // ELSE is sought after THEN; with no THEN the search from npos finds nothing.
        size_t otherwise = find_word(u, "ELSE", then);
        if (then != std::string::npos && otherwise != std::string::npos) {
            std::string quote = lower_case_quote(text.substr(then + 4, otherwise - then - 4));
            if (!quote.empty())
                warn(line, "单行 IF 在 ELSE 前面的引号文字会被转成大写：" + utf8(quote) + " 成了 " +
                               utf8(to_upper(quote)));
        }
        // RETURN, EXIT DO and EXIT FOR in a one-line IF are checked as though they stood alone.
        if (find_word(u, "RETURN", then) != std::string::npos) check_exit(line, B_PROC, "RETURN");
        size_t at = find_word(u, "EXIT");
        if (at == std::string::npos) return;
        std::string what = name_at(u, skip(u, at + 4));
        if (what == "DO") check_exit(line, B_DO, "EXIT DO");
        if (what == "FOR") check_exit(line, B_FOR, "EXIT FOR");
    }

    void check_jumps_out_of_select() {
        for (const Jump& j : m_jumps) {
            auto label = m_labels.find(j.label);
            const Select& s = m_selects[size_t(j.select)];
            int target = label == m_labels.end() ? -1 : m_statements[size_t(label->second)].line;
            // An unknown label, or a known one outside the closed SELECT's lines, warns; for a
            // SELECT never closed only unknown labels do.
            if (target < 0 || (s.last && (target < s.first || target > s.last)))
                warn_leaving_select(j.line, "GOTO " + j.label);
        }
    }

    // Each GOSUB and each call of a SUB or FUNCTION holds a return address until
    // it returns; five can be held at once.
    void check_call_chains() {
        if (m_tooManyCalls) return;
        std::map<std::string, std::vector<const Call*>> out;
        for (const Call& c : m_calls)
            out[c.from].push_back(&c);
        std::map<std::string, int> state; // 1 on the path, 2 done
        std::map<std::string, std::vector<const Call*>> deepest;
        std::set<int> recursion_lines;
        // Depth-first from the main program "": state 1 marks routines on the current path, 2
        // those whose deepest chain is stored. A call back into the path is recursion, warned once
        // per line and not followed.
        std::function<const std::vector<const Call*>&(const std::string&)> chain =
            [&](const std::string& r) -> const std::vector<const Call*>& {
            state[r] = 1;
            std::vector<const Call*> best;
            for (const Call* c : out[r]) {
                if (state[c->to] == 1) {
                    if (recursion_lines.insert(c->line).second)
                        warn(c->line,
                             c->written + " 形成递归：每一层都占用一个返回地址，最多 5 层");
                    continue;
                }
                const std::vector<const Call*>& below =
                    state[c->to] == 2 ? deepest[c->to] : chain(c->to);
                // Only a strictly longer chain replaces best, so among equal chains the first call
                // found wins.
                if (below.size() + 1 > best.size()) {
                    best = {c};
                    best.insert(best.end(), below.begin(), below.end());
                }
            }
            state[r] = 2;
            return deepest[r] = best;
        };
        const std::vector<const Call*> longest = chain(std::string());
        // Six calls in a row, each made from the routine the previous one entered, hold six return
        // addresses and warn at the first call's line.
        if (longest.size() > size_t(MAX_RETURN_ADDRESSES)) {
            std::string path;
            for (const Call* c : longest)
                path += (path.empty() ? "" : " → ") + c->written;
            warn(longest.front()->line,
                 "调用链 " + path + " 同时占用 " + std::to_string(longest.size()) +
                     " 个返回地址，上限 5；GOSUB 和 SUB/FUNCTION 调用共用它们");
        }
    }

    std::vector<SourceStatement> m_statements;
    std::vector<ProgramWarning> m_warnings;
    std::map<std::string, int> m_labels; // name -> statement index
    std::set<std::string> m_procedures;
    std::map<std::string, size_t> m_stringConstants;
    // Starts as the main program alone, named by "".
    std::set<std::string> m_routines{std::string()};
    std::vector<Call> m_calls;
    // The caller and callee pairs already kept in m_calls.
    std::set<std::pair<std::string, std::string>> m_callPairs;
    bool m_tooManyCalls = false;
    // Open IF, SELECT, DO, FOR, WHILE and procedure blocks, innermost last.
    std::vector<Block> m_blocks;
    std::vector<Select> m_selects;
    // Indexes into m_selects of the SELECTs still open, innermost last.
    std::vector<int> m_selectStack;
    std::vector<Jump> m_jumps;
    // The parameters of the procedure being read, and whether each was warned of.
    std::map<std::string, bool> m_parameters;
    std::string m_procedure; // "SUB NAME" or "FUNCTION NAME"
};
} // namespace

std::vector<ProgramWarning> find_program_warnings(std::string_view source) {
    // Each call checks with a new Checker from scratch.
    return Checker(source).run();
}

bool find_file_warnings(const std::string& path, std::vector<ProgramWarning>& warnings) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes)) return false;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // GB2312 bytes are checked as they are; other text is converted from UTF-8 first, as the
    // checks work on GB2312. False when the file can't be read or converted, and warnings is then
    // left untouched.
    if (source_encoding(text) == SourceEncoding::gb2312) {
        warnings = find_program_warnings(text);
        return true;
    }
    std::string gb2312;
    SourceProblem problem;
    if (!utf8_source_to_gb2312(text, gb2312, problem)) return false;
    warnings = find_program_warnings(gb2312);
    return true;
}
