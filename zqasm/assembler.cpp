// Pass 1 reads every line (and the lines of included files), records labels
// and constants, and gives every statement its offset (instruction sizes are
// fixed by the mnemonic, data sizes by the directive). Pass 2 evaluates the
// operands and writes the bytes.
#include "zqasm/zqasm.h"

#include "machine_code/instruction_set.h"
#include "platform/byte_file.h"
#include "platform/gb2312.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

namespace {

// Cap on the image in bytes (64 MiB), checked before each statement's size is added to the running
// offset and against included and binary files, so offsets and sizes always fit in 32 bits.
constexpr uint32_t kLargestImage = 64u << 20;
// Messages past this many are dropped by error(), while the pass keeps going to its end.
constexpr size_t kMostErrors = 50;
// Nesting limit for .include, which bounds how deep first_pass and include() call each other.
constexpr int kDeepestInclude = 16;

// One entry per mnemonic, made from the instruction-set list: its operation and
// the condition or arithmetic operation its place in the list gives.
struct InstructionInfo {
    std::string name;
    uint8_t group; // high four bits of the opcode
    const OperationInfo* operation;
    uint8_t low; // condition or arithmetic operation
};

// Built once on first use. Every group whose operation has a name adds one entry per mnemonic,
// with the mnemonic's index as its low field; groups with a null name are skipped.
const std::vector<InstructionInfo>& instructions() {
    static const std::vector<InstructionInfo> table = [] {
        std::vector<InstructionInfo> t;
        for (uint32_t group = 0; group < 16; ++group) {
            const OperationInfo& info = g_operations[group];
            if (!info.name) continue;
            for (uint32_t n = 0; n < mnemonic_count(info); ++n)
                t.push_back(
                    {std::string(nth_mnemonic(info, n)), uint8_t(group), &info, uint8_t(n)});
        }
        return t;
    }();
    return table;
}

// One sized statement from pass 1, kept for pass 2. Offsets and sizes are fixed in pass 1, so
// every label is known before any operand is evaluated; line is the outer source line, even for
// lines read from an included file.
struct Statement {
    int line = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    const InstructionInfo* instruction = nullptr; // nullptr for a directive
    // Type code from the mnemonic's suffix, 0 when there is none; only the Two layout writes it.
    uint8_t type = 0;
    std::string directive;
    std::vector<std::string> operands;
    std::string text;           // the GB2312 bytes of a .string
    std::vector<uint8_t> bytes; // the file of an .incbin
    std::string origin;         // the included file and line it comes from, if any
};

// An encoded operand: mode 0 register, 1 register in brackets, 2 immediate, 3 bracketed address,
// with field holding the register number, value or address.
struct Operand {
    uint8_t mode = 0;
    uint32_t field = 0;
};

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool is_name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// The end of a quoted run starting at s[i] (the quote), or npos when unclosed.
size_t skip_quoted(std::string_view s, size_t i) {
    char quote = s[i];
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == quote)
            return i;
    }
    return std::string_view::npos;
}

// Case-insensitive: pc, fl and sp give 0, 1 and 2, and r0 to r7 give 0 to 7.
std::optional<int> register_number(std::string_view text) {
    std::string name = lower(trim(text));
    if (name == "pc") return 0;
    if (name == "fl") return 1;
    if (name == "sp") return 2;
    if (name.size() == 2 && name[0] == 'r' && name[1] >= '0' && name[1] <= '7')
        return name[1] - '0';
    return std::nullopt;
}

class Assembler {
public:
    Assembler(Assembly& out, const IncludeResolver& resolver) : m_out(out), m_resolver(resolver) {}

    // Resets the output and sizes every line. Only when pass 1 has no errors is the image
    // allocated at the final offset, zero-filled, so pass 2 writes into fixed places and untouched
    // bytes stay zero. Pass 2 reports every error rather than stopping at the first.
    bool run(std::string_view source) {
        m_out = Assembly{};
        for_each_line(source, [&](int line, std::string_view text) { first_pass(line, text); });
        if (!m_out.errors.empty()) return false;
        m_out.image.assign(m_here, 0);
        for (const Statement& s : m_statements)
            second_pass(s);
        return m_out.errors.empty();
    }

private:
    template <typename Visit>
    static void for_each_line(std::string_view text, Visit visit) {
        int line = 0;
        size_t start = 0;
        // The <= lets an empty text give one empty line, and a text ending in a newline gives a
        // final empty line: "a\n" visits "a" then "".
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            visit(++line, text.substr(start, end - start));
            if (end == text.size()) break;
            start = end + 1;
        }
    }

    // A line of an included file is reported at its .include line, with the
    // file's name and its own line.
    void error(int line, const std::string& message) {
        if (m_out.errors.size() < kMostErrors)
            m_out.errors.push_back("line " + std::to_string(line) + ": " + m_origin + message);
    }

    // ---- pass 1 ----

    void first_pass(int line, std::string_view text) {
        // Cut the comment: a ';' outside quotes.
        for (size_t i = 0; i < text.size(); ++i) {
            // Quoted runs are skipped so that the ';' in "a;b" is kept as text.
            if (text[i] == '"' || text[i] == '\'') {
                size_t close = skip_quoted(text, i);
                if (close == std::string_view::npos) break; // reported by the operand
                i = close;
            } else if (text[i] == ';') {
                text = text.substr(0, i);
                break;
            }
        }
        text = trim(text);
        // A CR left by a CRLF line end is dropped and the rest trimmed again.
        if (!text.empty() && text.back() == '\r') text = trim(text.substr(0, text.size() - 1));

        // A label: a name and a colon at the start.
        if (!text.empty() && is_name_start(text[0])) {
            size_t i = 1;
            while (i < text.size() && is_name_char(text[i]))
                ++i;
            // The label takes the offset before this line's statement, so "loop: add r1, #1" names
            // that instruction; a name without a colon is read as the mnemonic instead.
            if (i < text.size() && text[i] == ':') {
                define(line, std::string(text.substr(0, i)), m_here);
                text = trim(text.substr(i + 1));
            }
        }
        if (text.empty()) return;

        size_t space = 0;
        while (space < text.size() && !std::isspace(static_cast<unsigned char>(text[space])))
            ++space;
        // Mnemonics and directives match in any case.
        std::string word = lower(text.substr(0, space));
        Statement s;
        s.line = line;
        s.offset = m_here;
        s.origin = m_origin;
        // Operands are split before the word is looked at, so a quoting or empty-operand error
        // drops the line without sizing it.
        if (!split_operands(line, trim(text.substr(space)), s.operands)) return;

        // .include adds no statement of its own; the file's lines are sized in its place.
        if (word == ".include") {
            include(line, s.operands);
            return;
        }
        // Any other dotted word is a directive. A mnemonic is matched on the part before its first
        // dot, the rest being a type suffix: "add.f32" gives base add and suffix f32.
        if (word[0] == '.') {
            s.directive = word;
            if (!size_directive(s)) return;
        } else {
            std::string base = word, suffix;
            if (size_t dot = word.find('.'); dot != std::string::npos) {
                base = word.substr(0, dot);
                suffix = word.substr(dot + 1);
            }
            // The loop does not stop at a match, so if two entries share a mnemonic the later one
            // is used.
            for (const InstructionInfo& info : instructions())
                if (base == info.name) s.instruction = &info;
            if (!s.instruction) {
                error(line, "unknown instruction '" + std::string(text.substr(0, space)) + "'");
                return;
            }
            if (!suffix.empty() && !parse_type(line, *s.instruction, suffix, s.type)) return;
            // The size comes from the operation alone, never from the operands, which is what lets
            // pass 1 place every statement before evaluating anything.
            s.size = s.instruction->operation->size;
        }
        // Summed in 64 bits so a large .zero or .incbin cannot wrap; a statement that would pass
        // the cap is dropped with an error.
        if (uint64_t(m_here) + s.size > kLargestImage) {
            error(line, "program too large");
            return;
        }
        m_here += s.size;
        // A statement of size zero, such as .equ or ".zero 0", has nothing to write in pass 2 and
        // is not kept.
        if (s.size) m_statements.push_back(std::move(s));
    }

    bool parse_type(int line, const InstructionInfo& info, const std::string& suffix,
                    uint8_t& type) {
        if (!info.operation->typed) {
            error(line, "'" + info.name + "' takes no type suffix");
            return false;
        }
        for (size_t t = 0; t < std::size(g_typeNames); ++t)
            if (suffix == g_typeNames[t]) {
                type = uint8_t(t);
                return true;
            }
        // tN: any of the sixteen type codes, for the undefined ones.
        if (suffix.size() >= 2 && suffix[0] == 't') {
            char* end = nullptr;
            long n = std::strtol(suffix.c_str() + 1, &end, 10);
            // *end == 0 rejects trailing characters: t3 gives 3, while t3x and t16 fail.
            if (*end == 0 && n >= 0 && n <= 15) {
                type = uint8_t(n);
                return true;
            }
        }
        error(line, "unknown type suffix '." + suffix + "' (u32, u16, u8, f32, i32 or t0-t15)");
        return false;
    }

    bool split_operands(int line, std::string_view text, std::vector<std::string>& operands) {
        if (text.empty()) return true;
        size_t start = 0;
        int depth = 0;
        // Runs one past the end so that the last operand is closed when i equals the size. Commas
        // inside brackets or quotes do not split: "r1, [x + 4], ','" gives three operands, while
        // "r1,,r2" or a trailing comma gives an empty one, which is an error.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                size_t close = skip_quoted(text, i);
                if (close == std::string_view::npos) {
                    error(line, "unterminated quote");
                    return false;
                }
                i = close;
                continue;
            }
            if (i < text.size() && text[i] == '[') ++depth;
            if (i < text.size() && text[i] == ']') --depth;
            if (i == text.size() || (text[i] == ',' && depth == 0)) {
                std::string_view one = trim(text.substr(start, i - start));
                if (one.empty()) {
                    error(line, "empty operand");
                    return false;
                }
                operands.emplace_back(one);
                start = i + 1;
            }
        }
        return true;
    }

    void define(int line, const std::string& name, uint32_t value) {
        // Register names and "all" cannot be labels or constants, since operand() tries register
        // names before anything else; symbols themselves are compared with their case.
        if (register_number(name) || lower(name) == "all") {
            error(line, "'" + name + "' is a reserved name");
            return;
        }
        // emplace keeps the first value, so a second definition reports an error and the first
        // stays.
        if (!m_out.symbols.emplace(name, value).second)
            error(line, "'" + name + "' is defined twice");
    }

    bool size_directive(Statement& s) {
        const std::string& d = s.directive;
        size_t count = s.operands.size();
        if (d == ".byte" || d == ".half" || d == ".word" || d == ".float") {
            if (!count) {
                error(s.line, d + " needs at least one value");
                return false;
            }
            uint32_t width = d == ".byte" ? 1 : d == ".half" ? 2 : 4;
            // Clamped to one past the cap before the cast, so a huge count cannot wrap to a small
            // size and the check in first_pass rejects it.
            s.size = uint32_t(std::min<size_t>(count * width, kLargestImage + 1));
            return true;
        }
        if (d == ".string") {
            if (count != 1) {
                error(s.line, ".string needs one quoted text");
                return false;
            }
            std::string utf8;
            if (!parse_quoted(s.line, s.operands[0], '"', utf8)) return false;
            if (!utf8_to_gb2312(utf8, s.text)) {
                error(s.line, "text has characters outside GB2312");
                return false;
            }
            // One byte past the converted text for a terminating zero, which the zero-filled image
            // already holds.
            s.size = uint32_t(s.text.size() + 1);
            return true;
        }
        if (d == ".incbin") return size_incbin(s);
        if (d == ".zero" || d == ".equ") {
            size_t want = d == ".zero" ? 1 : 2;
            if (count != want) {
                error(s.line,
                      d == ".zero" ? ".zero needs a byte count" : ".equ needs a name and a value");
                return false;
            }
            // Both are known in pass 1: numbers and symbols defined above.
            std::optional<int64_t> v = evaluate(s.line, s.operands[want - 1], s.offset, true);
            if (!v) return false;
            if (d == ".equ") {
                const std::string& name = s.operands[0];
                bool good = is_name_start(name[0]);
                for (char c : name)
                    good = good && is_name_char(c);
                if (!good) {
                    error(s.line, "bad constant name '" + name + "'");
                    return false;
                }
                // Stored as uint32_t, so a negative constant such as -1 is kept as 0xFFFFFFFF.
                if (*v < INT32_MIN || *v > int64_t(UINT32_MAX)) {
                    error(s.line, "value out of range");
                    return false;
                }
                define(s.line, name, uint32_t(*v));
                return true;
            }
            // .zero only reserves space: the bytes stay zero from the image fill and emit_data
            // writes nothing.
            if (*v < 0 || *v > int64_t(kLargestImage)) {
                error(s.line, "bad byte count");
                return false;
            }
            s.size = uint32_t(*v);
            return true;
        }
        error(s.line, "unknown directive '" + d + "'");
        return false;
    }

    // A relative name without ".." parts, so that a source names only files
    // below the folders its caller chose.
    static bool safe_include_name(const std::string& name) {
        // Rejects absolute paths, any colon, and empty or ".." parts on either kind of slash, so
        // "a//b" and a trailing slash fail on the empty part.
        if (name.empty() || name[0] == '/' || name[0] == '\\' ||
            name.find(':') != std::string::npos)
            return false;
        size_t start = 0;
        while (start <= name.size()) {
            size_t end = name.find_first_of("/\\", start);
            if (end == std::string::npos) end = name.size();
            std::string part = name.substr(start, end - start);
            if (part.empty() || part == "..") return false;
            start = end + 1;
        }
        return true;
    }

    // .include "NAME": the lines of the file the resolver gives for NAME, read
    // here as if they stood in place of the directive. A file is read once per
    // assembly, so that every source of a set may include the constants it uses.
    void include(int line, const std::vector<std::string>& operands) {
        std::string name;
        if (operands.size() != 1 || !parse_quoted(line, operands[0], '"', name)) {
            // parse_quoted reports its own error, so only a wrong count is reported here.
            if (operands.size() != 1) error(line, ".include needs one quoted file name");
            return;
        }
        if (!safe_include_name(name)) {
            error(line, "bad file name '" + name + "' (a relative name without '..')");
            return;
        }
        // A name already read is skipped without a message, which also ends a file that includes
        // itself. Names are compared as written, so "a.inc" and "./a.inc" count as two files.
        if (!m_included.insert(name).second) return;
        if (m_includeDepth >= kDeepestInclude) {
            error(line, "'" + name + "' is included too deeply");
            return;
        }
        std::vector<uint8_t> bytes;
        std::string why;
        // An empty resolver makes every include fail.
        if (!m_resolver || !m_resolver(name, bytes, why)) {
            error(line, "cannot include '" + name + "'" + (why.empty() ? "" : ": " + why));
            return;
        }
        if (bytes.size() > kLargestImage) {
            error(line, "'" + name + "' is too large");
            return;
        }
        // The file's lines go through first_pass with the .include line's number, so its
        // statements and errors sit at that outer line while m_origin adds the file name and inner
        // line. Saving outer and restoring it afterwards lets nested includes build a chain of
        // such prefixes.
        const std::string text(bytes.begin(), bytes.end());
        const std::string outer = m_origin;
        ++m_includeDepth;
        for_each_line(text, [&](int inner, std::string_view lineText) {
            m_origin = outer + name + ", line " + std::to_string(inner) + ": ";
            first_pass(line, lineText);
        });
        --m_includeDepth;
        m_origin = outer;
    }

    // Reads the file in pass 1 and keeps its bytes in the statement, so pass 2 copies them without
    // reading again; unlike .include, the same file may be used more than once.
    bool size_incbin(Statement& s) {
        std::string name;
        if (s.operands.size() != 1 || !parse_quoted(s.line, s.operands[0], '"', name)) {
            if (s.operands.size() != 1) error(s.line, ".incbin needs one quoted file name");
            return false;
        }
        if (!safe_include_name(name)) {
            error(s.line, "bad file name '" + name + "' (a relative name without '..')");
            return false;
        }
        std::string why;
        if (!m_resolver || !m_resolver(name, s.bytes, why)) {
            error(s.line, "cannot include '" + name + "'" + (why.empty() ? "" : ": " + why));
            return false;
        }
        if (s.bytes.size() > kLargestImage) {
            error(s.line, "'" + name + "' is too large");
            return false;
        }
        s.size = uint32_t(s.bytes.size());
        return true;
    }

    // Accepts only a text whose first closing quote is its last character, so "a"b" fails. Escapes
    // are decoded and appended to value.
    bool parse_quoted(int line, std::string_view text, char quote, std::string& value) {
        if (text.size() < 2 || text.front() != quote || text.back() != quote ||
            skip_quoted(text, 0) != text.size() - 1) {
            error(line, std::string("expected a text in ") + (quote == '"' ? "double" : "single") +
                            " quotes");
            return false;
        }
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            char c = text[i];
            if (c != '\\') {
                value += c;
                continue;
            }
            // Cannot run onto the closing quote: skip_quoted has shown that the last quote is not
            // escaped, so a backslash always has a character after it inside the quotes.
            c = text[++i];
            switch (c) {
            case 'n':
                value += '\n';
                break;
            case 'r':
                value += '\r';
                break;
            case 't':
                value += '\t';
                break;
            case '0':
                value += '\0';
                break;
            case '\\':
                value += '\\';
                break;
            case '"':
                value += '"';
                break;
            case '\'':
                value += '\'';
                break;
            case 'x': {
                auto hex = [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); };
                // Both digits must lie before the closing quote: with i on the x, i + 2 must be
                // below size - 1. In '\x41' the size is 6, the x sits at 2, and 4 < 5 gives the
                // byte 0x41.
                if (i + 2 >= text.size() - 1 || !hex(text[i + 1]) || !hex(text[i + 2])) {
                    error(line, "\\x needs two hexadecimal digits");
                    return false;
                }
                value += char(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
                i += 2;
                break;
            }
            default:
                error(line, std::string("unknown escape '\\") + c + "'");
                return false;
            }
        }
        return true;
    }

    // ---- expressions ----

    // Terms joined by + and -: numbers (decimal, 0x hex, 0b binary), 'c'
    // characters, symbols and $ (the statement's own offset).
    std::optional<int64_t> evaluate(int line, std::string_view text, uint32_t here,
                                    bool knownOnly) {
        text = trim(text);
        int64_t total = 0;
        size_t i = 0;
        // expectTerm alternates between terms and operators, and the running total is kept in 64
        // bits for the callers to range-check.
        bool expectTerm = true;
        int sign = 1;
        if (text.empty()) {
            error(line, "missing value");
            return std::nullopt;
        }
        while (i < text.size()) {
            char c = text[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            if (c == '+' || c == '-') {
                // Before a term each '-' flips the sign; after a term an operator sets it. With x
                // = 10, "x + 4 - -2" gives 10, then +4, then '-' sets -1 and the next '-' flips it
                // to +1: 16.
                if (expectTerm)
                    sign = c == '-' ? -sign : sign;
                else {
                    sign = c == '-' ? -1 : 1;
                    expectTerm = true;
                }
                ++i;
                continue;
            }
            // Two terms with no operator between them, as in "4 5", stop here and fail the final
            // check.
            if (!expectTerm) break;
            int64_t term;
            if (c == '$') {
                term = here;
                ++i;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t j = i;
                // The run takes letters as well, so "12ab" is read whole and rejected rather than
                // split into 12 and a symbol.
                while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j])))
                    ++j;
                std::string digits(text.substr(i, j - i));
                int base = 10;
                const char* p = digits.c_str();
                // A prefix counts only with at least one digit after it, so "0x" alone stays base
                // 10 and fails as a bad number.
                if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
                    base = 16, p += 2;
                else if (digits.size() > 2 && digits[0] == '0' &&
                         (digits[1] == 'b' || digits[1] == 'B'))
                    base = 2, p += 2;
                char* end = nullptr;
                errno = 0;
                unsigned long long v = std::strtoull(p, &end, base);
                // Each literal must fit in 32 bits unsigned.
                if (*end != 0 || errno != 0 || v > UINT32_MAX) {
                    error(line, "bad number '" + digits + "'");
                    return std::nullopt;
                }
                term = int64_t(v);
                i = j;
            } else if (c == '\'') {
                size_t close = skip_quoted(text, i);
                std::string value;
                if (close == std::string_view::npos ||
                    !parse_quoted(line, text.substr(i, close - i + 1), '\'', value))
                    return std::nullopt;
                if (value.size() != 1) {
                    error(line, "a character literal holds one byte");
                    return std::nullopt;
                }
                term = static_cast<unsigned char>(value[0]);
                i = close + 1;
            } else if (is_name_start(c)) {
                size_t j = i;
                while (j < text.size() && is_name_char(text[j]))
                    ++j;
                std::string name(text.substr(i, j - i));
                // Symbols are looked up by their exact case.
                auto found = m_out.symbols.find(name);
                if (found == m_out.symbols.end()) {
                    error(line,
                          (knownOnly ? "not defined above: '" : "undefined symbol '") + name + "'");
                    return std::nullopt;
                }
                term = found->second;
                i = j;
            } else {
                break;
            }
            total += sign * term;
            sign = 1;
            expectTerm = false;
        }
        // Fails when the text ends after an operator, as in "4 +", or stops at a character no term
        // starts with, such as '*'.
        if (expectTerm || i < text.size()) {
            error(line, "bad value '" + std::string(text) + "'");
            return std::nullopt;
        }
        return total;
    }

    // A number with a decimal point or an exponent, such as 1.5, -2.7 or 3e8.
    static bool is_float_literal(std::string_view t) {
        size_t i = 0;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        if (i >= t.size() || !(std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.'))
            return false;
        std::string prefix = lower(t.substr(i, 2));
        if (prefix == "0x" || prefix == "0b") return false;
        bool marker = false;
        for (size_t j = i; j < t.size(); ++j) {
            char c = t[j];
            if (c == '.' || c == 'e' || c == 'E')
                marker = true;
            else if (!std::isdigit(static_cast<unsigned char>(c)) &&
                     !((c == '+' || c == '-') && (t[j - 1] == 'e' || t[j - 1] == 'E')))
                return false;
        }
        return marker;
    }

    std::optional<uint32_t> float_bits(int line, std::string_view text) {
        std::string s(trim(text));
        char* end = nullptr;
        float f = std::strtof(s.c_str(), &end);
        if (end == s.c_str() || *end != 0) {
            error(line, "bad float '" + s + "'");
            return std::nullopt;
        }
        uint32_t bits;
        // The float's bits are copied unchanged, so 1.0 becomes 0x3F800000.
        std::memcpy(&bits, &f, 4);
        return bits;
    }

    // A 32-bit value: an integer from -2^31 to 2^32 - 1, or a float's bits.
    std::optional<uint32_t> value32(int line, std::string_view text, uint32_t here) {
        if (is_float_literal(trim(text))) return float_bits(line, text);
        std::optional<int64_t> v = evaluate(line, text, here, false);
        if (!v) return std::nullopt;
        // Negative values down to -2^31 are kept in two's complement, so -1 and 0xFFFFFFFF give
        // the same bits.
        if (*v < INT32_MIN || *v > int64_t(UINT32_MAX)) {
            error(line, "value out of range: " + std::string(trim(text)));
            return std::nullopt;
        }
        return uint32_t(*v);
    }

    // ---- pass 2 ----

    std::optional<Operand> operand(int line, std::string_view text, uint32_t here) {
        // Tried in order: bare register, bracketed register, bracketed address, then #value. An
        // address must be unsigned, so [-4] is out of range while #-4 is accepted.
        Operand o;
        if (auto r = register_number(text)) {
            o.mode = 0;
            o.field = uint32_t(*r);
            return o;
        }
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            std::string_view inner = trim(text.substr(1, text.size() - 2));
            if (auto r = register_number(inner)) {
                o.mode = 1;
                o.field = uint32_t(*r);
                return o;
            }
            std::optional<int64_t> v = evaluate(line, inner, here, false);
            if (!v) return std::nullopt;
            if (*v < 0 || *v > int64_t(UINT32_MAX)) {
                error(line, "address out of range: " + std::string(inner));
                return std::nullopt;
            }
            o.mode = 3;
            o.field = uint32_t(*v);
            return o;
        }
        if (!text.empty() && text.front() == '#') {
            std::optional<uint32_t> v = value32(line, text.substr(1), here);
            if (!v) return std::nullopt;
            o.mode = 2;
            o.field = *v;
            return o;
        }
        error(line,
              "bad operand '" + std::string(text) + "' (write rN, [rN], #value or [address])");
        return std::nullopt;
    }

    void put32(uint32_t at, uint32_t v) {
        // Low byte first: 0x12345678 is written as 78 56 34 12. The statement size fixed in pass 1
        // keeps all four bytes inside the image.
        for (int i = 0; i < 4; ++i)
            m_out.image[at + i] = uint8_t(v >> (8 * i));
    }

    void second_pass(const Statement& s) {
        m_origin = s.origin;
        size_t errors = m_out.errors.size();
        if (s.instruction)
            emit_instruction(s);
        else
            emit_data(s);
        // Only a statement that encoded without a new error gets a listing entry, holding a copy
        // of the bytes it covers in the image.
        if (m_out.errors.size() == errors)
            m_out.listing.push_back(
                {s.line, s.offset,
                 std::vector<uint8_t>(m_out.image.begin() + s.offset,
                                      m_out.image.begin() + s.offset + s.size)});
    }

    bool want_operands(const Statement& s, size_t n) {
        if (s.operands.size() == n) return true;
        error(s.line, "'" + s.instruction->name + "' takes " + std::to_string(n) +
                          (n == 1 ? " operand" : " operands"));
        return false;
    }

    void emit_instruction(const Statement& s) {
        const InstructionInfo& info = *s.instruction;
        uint32_t at = s.offset;
        uint8_t* code = &m_out.image[at];
        switch (info.operation->layout) {
        // Nothing is written; the statement's bytes stay zero.
        case InstructionLayout::None:
            return;
        case InstructionLayout::Short:
            // One opcode byte with the group in its high four bits.
            if (want_operands(s, 0)) code[0] = uint8_t(info.group << 4);
            return;
        case InstructionLayout::One: {
            if (!want_operands(s, 1)) return;
            if (lower(s.operands[0]) == "all") {
                if (!info.operation->all) {
                    error(s.line, "only push and pop take 'all'");
                    return;
                }
                // 'all' takes the mode's place; no field is written and the remaining bytes stay
                // zero.
                code[0] = uint8_t(info.group << 4 | kModeAllRegisters);
                return;
            }
            std::optional<Operand> o = operand(s.line, s.operands[0], at);
            if (!o) return;
            // The mode fills the low four bits and the field follows in the next four bytes.
            code[0] = uint8_t(info.group << 4 | o->mode);
            put32(at + 1, o->field);
            return;
        }
        case InstructionLayout::Conditional: {
            if (!want_operands(s, 1)) return;
            std::optional<Operand> o = operand(s.line, s.operands[0], at);
            if (!o) return;
            // The condition index fills the low bits, the mode has a byte of its own, and the
            // field starts at byte 2.
            code[0] = uint8_t(info.group << 4 | info.low);
            code[1] = o->mode;
            put32(at + 2, o->field);
            return;
        }
        case InstructionLayout::Two: {
            if (!want_operands(s, 2)) return;
            std::optional<Operand> a = operand(s.line, s.operands[0], at);
            // Both operands are evaluated before either result is checked, so errors in both are
            // reported.
            std::optional<Operand> b = operand(s.line, s.operands[1], at);
            if (!a || !b) return;
            // Byte 1 packs the arithmetic operation in its high four bits and each mode in two
            // bits: low 2 with mode 3 on both gives 0x2F. The fields follow at bytes 2 and 6.
            code[0] = uint8_t(info.group << 4 | s.type);
            code[1] = uint8_t(info.low << 4 | a->mode << 2 | b->mode);
            put32(at + 2, a->field);
            put32(at + 6, b->field);
            return;
        }
        }
    }

    void emit_data(const Statement& s) {
        const std::string& d = s.directive;
        uint32_t at = s.offset;
        if (d == ".string") {
            std::memcpy(&m_out.image[at], s.text.data(), s.text.size());
            return;
        }
        if (d == ".zero") return;
        if (d == ".incbin") {
            if (!s.bytes.empty()) std::memcpy(&m_out.image[at], s.bytes.data(), s.bytes.size());
            return;
        }
        // Each operand is written in turn; at the first bad one the rest are left as zeros.
        for (const std::string& text : s.operands) {
            if (d == ".float") {
                std::optional<uint32_t> bits;
                if (is_float_literal(trim(text))) {
                    bits = float_bits(s.line, text);
                } else if (std::optional<int64_t> v = evaluate(s.line, text, s.offset, false)) {
                    // An integer expression is converted to float, so .float 3 stores the bits of
                    // 3.0 and large values round to the nearest float.
                    float f = float(*v);
                    uint32_t b;
                    std::memcpy(&b, &f, 4);
                    bits = b;
                }
                if (!bits) return;
                put32(at, *bits);
                at += 4;
                continue;
            }
            if (d == ".word") {
                std::optional<uint32_t> v = value32(s.line, text, s.offset);
                if (!v) return;
                put32(at, *v);
                at += 4;
                continue;
            }
            std::optional<int64_t> v = evaluate(s.line, text, s.offset, false);
            if (!v) return;
            // Signed and unsigned ranges are both accepted, so .byte -1 and .byte 255 write the
            // same byte 0xFF.
            int64_t low = d == ".byte" ? -128 : -32768, high = d == ".byte" ? 255 : 65535;
            if (*v < low || *v > high) {
                error(s.line, "value out of range: " + text);
                return;
            }
            m_out.image[at++] = uint8_t(*v);
            if (d == ".half") m_out.image[at++] = uint8_t(*v >> 8);
        }
    }

    Assembly& m_out;
    // Held by reference, so the resolver must outlive the Assembler; assemble() keeps both within
    // one call.
    const IncludeResolver& m_resolver;
    std::vector<Statement> m_statements;
    // Running offset during pass 1; at its end this is the image size.
    uint32_t m_here = 0;
    std::set<std::string> m_included;
    int m_includeDepth = 0;
    std::string m_origin; // the error prefix of the line being read
};

} // namespace

bool assemble(std::string_view source, Assembly& out, const IncludeResolver& resolver) {
    // A fresh Assembler per call, so no pass state carries over; the result is true only with no
    // errors, and out holds the errors either way.
    return Assembler(out, resolver).run(source);
}

IncludeResolver folder_resolver(std::vector<std::string> folders) {
    // Folders are tried in order and the first that holds the name wins; the list is moved into
    // the returned function, which owns it.
    return [folders = std::move(folders)](const std::string& name, std::vector<uint8_t>& bytes,
                                          std::string& error) {
        // The name stays beneath each folder: a link or a FIFO there is passed
        // over as a missing file, so a source cannot pull in an outside file.
        for (const std::string& folder : folders)
            if (read_whole_file_beneath(folder, name, bytes)) return true;
        error = "not found";
        return false;
    };
}

std::vector<uint8_t> program_file(const std::vector<uint8_t>& image) {
    // A 16-byte header, with the literal's three characters and its terminating zero first and the
    // rest zero, followed by the image.
    std::vector<uint8_t> file(16 + image.size(), 0);
    std::memcpy(file.data(), "ZQE", 4);
    if (!image.empty()) std::memcpy(file.data() + 16, image.data(), image.size());
    return file;
}

std::string listing_text(const Assembly& assembly, std::string_view source) {
    std::vector<std::string_view> lines;
    // Splits the source the same way for_each_line does and drops a trailing CR, so an entry's
    // line number indexes this list directly.
    for (size_t start = 0; start <= source.size();) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    std::string out;
    char buffer[64];
    for (const ListingEntry& e : assembly.listing) {
        // Ten bytes a row: every instruction fits on one.
        for (size_t first = 0; first < e.bytes.size(); first += 10) {
            // Each row starts with the offset of its first byte in six hex digits.
            std::snprintf(buffer, sizeof buffer, "%06X ", unsigned(e.offset + first));
            out += buffer;
            std::string hex;
            for (size_t i = first; i < e.bytes.size() && i < first + 10; ++i) {
                std::snprintf(buffer, sizeof buffer, " %02X", e.bytes[i]);
                hex += buffer;
            }
            // Pads the hex column to 30 characters, ten bytes of three each, so the source text
            // lines up; trailing spaces are trimmed afterwards.
            hex.resize(30, ' ');
            out += hex;
            // Source text goes only on an entry's first row. Lines from included files carry the
            // .include line's number, so they show that line's text.
            if (first == 0 && e.line >= 1 && size_t(e.line) <= lines.size()) {
                out += "  ";
                out += lines[size_t(e.line) - 1];
            }
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            out += '\n';
        }
    }
    return out;
}
