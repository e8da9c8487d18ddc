/*
 * Builds the one-sentence detail shown beside a failed compile's numbered message. When a
 * statement fails, the driver snapshots it through note_failed_statement: the text with any cut
 * comment put back, where the comment began, and the keyword row's number. When the driver reports
 * the message, it calls one explain_ function, which writes g_detail; last_compile_detail reads it
 * back. explain_statement_failure picks a chain of explainers for the message. Each one re-scans
 * the saved text against the context's blocks, procedures, variables and builtins, and returns
 * empty when it has nothing to say, so the first non-empty answer wins.
 */
#include "compiler/compile_detail.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "compiler/block_stack.h"
#include "compiler/builtins.h"
#include "compiler/code_buffer.h"
#include "compiler/line_table.h"
#include "compiler/scanners.h"
#include "compiler/source_lines.h"
#include "compiler/statement_table.h"
#include "compiler/symbols.h"
#include "platform/gb2312.h"

namespace {
// The detail currently on offer. It is cleared at the start of every explain_statement_failure and
// by clear_compile_detail; empty means there is nothing to add.
std::string g_detail;

// A handler's nested compile_text statement fails and notes itself before the handler around it
// returns failure. The outer note is then ignored because noted is already set, so the innermost
// statement is the one kept.
struct FailedStatement {
    bool noted = false;
    std::string text; // as written, a cut comment put back
    // Offset into text where the apostrophe comment began, or -1 when the statement had none.
    int comment = -1;
    int number = 0; // the keyword row's statement number
};
FailedStatement g_failed;

// Used only on slices of source bytes that are quoted back in a detail; lossy, so a bad byte
// cannot stop the message.
std::string utf8(const std::string& gb2312) {
    return gb2312_to_utf8_lossy(gb2312);
}

// Leading blanks and trailing blanks or line ends go; an all-blank text gives empty. Example: "  A
// = 1\r\n" becomes "A = 1".
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The statement's first word as the keyword table compares it.
std::string first_word(const std::string& text, size_t* end = nullptr) {
    size_t i = text.find_first_not_of(" \t");
    std::string word;
    if (i == std::string::npos) i = text.size();
    while (i < text.size() && (is_letter(text[i]) || is_digit(text[i]) || text[i] == '_'))
        word += upper(text[i++]);
    if (i < text.size() && text[i] == '$' && !word.empty()) word += text[i++];
    if (end) *end = i;
    return word;
}

// '\0' when only blanks follow, which callers read as "the statement ends here".
char next_nonblank(const std::string& text, size_t at) {
    size_t i = text.find_first_not_of(" \t", at);
    return i == std::string::npos ? '\0' : text[i];
}

// Words written together that the language writes apart.
struct JoinedWord {
    const char* written;
    const char* meant;
};
// Compared against the whole first word, only after the reserved-word tests, so a word that is a
// keyword row is never reported as joined.
const JoinedWord g_joined[] = {
    {"ELSEIF", "ELSE IF"},           {"ENDIF", "END IF"},
    {"ENDSELECT", "END SELECT"},     {"ENDSUB", "END SUB"},
    {"ENDFUNCTION", "END FUNCTION"}, {"EXITDO", "EXIT DO"},
    {"EXITFOR", "EXIT FOR"},         {"EXITIF", "EXIT IF"},
    {"LOOPUNTIL", "LOOP UNTIL"},     {"LOOPWHILE", "LOOP WHILE"},
    {"DOWHILE", "DO WHILE"},         {"DOUNTIL", "DO UNTIL"},
    {"SELECTCASE", "SELECT CASE"},   {"CASEELSE", "CASE ELSE"},
};

// EXIT DO leaves the nearest plain DO ... LOOP, passing over any other block;
// it fails only when there is none.
std::string explain_exit_do(const CompilerContext* ctx) {
    // Only the conditional DO kinds are looked for. If neither is open, the message says there is
    // no loop; otherwise it names the kind that EXIT DO cannot leave.
    const char* loop = find_block(ctx, BLOCK_DO_WHILE) >= 0   ? "DO WHILE"
                       : find_block(ctx, BLOCK_DO_UNTIL) >= 0 ? "DO UNTIL"
                                                              : nullptr;
    if (!loop) return "EXIT DO 外面没有 DO … LOOP 循环";
    return std::string("EXIT DO 只能跳出不带条件的 DO … LOOP，不能跳出 ") + loop +
           " 循环：改写成 DO … LOOP，在循环里用 IF 条件 THEN EXIT DO 结束它";
}

// Rows of g_statementTable without a handler are words the language reserves but no statement
// compiles.
bool reserved_without_handler(const std::string& word) {
    for (const StatementEntry& e : g_statementTable)
        if (!e.handler && word == e.keyword) return true;
    return false;
}

// The tests run from the most specific to the most general, and each returns at once. First come a
// comment-only line, an empty item, and a non-word start. Then come particular keywords, reserved
// words and joined words. After that, the keyword row's number (set even when its handler failed),
// a label followed by a statement, a procedure called without parentheses, and finally a bare
// word. Empty lets the caller try the next explainer.
std::string explain_parse_error(CompilerContext* ctx, const std::string& text) {
    std::string body = trimmed(text);
    // Only blanks before the apostrophe means the statement was nothing but a comment.
    if (g_failed.comment >= 0 && trimmed(text.substr(0, size_t(g_failed.comment))).empty())
        return "撇号 ' 开头的注释不能单独成行，只能跟在语句后面；整行注释请写 REM";
    // compile_line fails an empty colon-separated item, as in "A=1::B=2", without noting it, so
    // the text here is empty.
    if (body.empty()) return "冒号前后没有语句";
    size_t end = 0;
    std::string word = first_word(body, &end);
    if (word.empty()) {
        // A GB2312 character is two bytes.
        size_t n = uint8_t(body[0]) >= 0x80 && body.size() > 1 ? 2 : 1;
        return "语句不能以 " + utf8(body.substr(0, n)) + " 开头";
    }
    // The first nonblank after the keyword tells "QUIT = 1" or "QUIT(…)" apart from a bare
    // statement.
    char after = next_nonblank(body, end);
    if (word == "CALL") return "CALL 是保留字；调用 SUB 直接写 名字(参数)";
    if (word == "EXIT") {
        std::string what = first_word(body.substr(end));
        if (what == "DO") return explain_exit_do(ctx);
        // EXIT FOR and EXIT IF fall through to the later tests.
        if (what != "FOR" && what != "IF") return "EXIT 后面只能跟 DO、FOR 或 IF";
    }
    if (word == "SELECT") return "SELECT 后面要跟 CASE：SELECT CASE 变量";
    if (reserved_without_handler(word)) {
        if (after == '=' || after == '(') return word + " 是保留字，不能用作变量名";
        return word + " 是保留字，不能单独成为语句";
    }
    for (const JoinedWord& j : g_joined)
        if (word == j.written) return std::string(j.written) + " 要分开写成 " + j.meant;
    if (g_failed.number == ST_END_SUB || g_failed.number == ST_END_FUNCTION) {
        const char* kind = g_failed.number == ST_END_SUB ? "SUB" : "FUNCTION";
        return std::string("END ") + kind + " 前面没有未结束的 " + kind;
    }
    // compile_statement sets declarations_flag back to 1 on any statement but DIM or DECLARE, so
    // while it is 0 the failure is blamed on where the DECLARE stands.
    if (g_failed.number == ST_DECLARE && !ctx->declarations_flag)
        return "DECLARE 不能紧跟在 SUB 或 FUNCTION 的首行后面";
    // Only the first name after DIM is looked at.
    if (g_failed.number == ST_DIM) {
        std::string name = first_word(body.substr(end));
        if (name.empty()) return "DIM 后面缺少变量名";
        return "DIM " + name + "：变量 " + name + " 已经定义过";
    }
    // Checked in order: a missing name, an array element, a string name ending in $; otherwise the
    // name is not yet a variable.
    if (word == "INC" || word == "DEC") {
        std::string rest = trimmed(body.substr(end));
        size_t name_end = 0;
        std::string name = first_word(rest, &name_end);
        if (name.empty()) return word + " 后面缺少变量名";
        if (next_nonblank(rest, name_end) == '(')
            return word + " 只能用于简单变量，不能用于数组元素";
        if (name.back() == '$') return word + " 只能用于数值变量，" + name + " 是字符串";
        return word + " " + name + "：" + name + " 还不是变量，先给它赋值";
    }
    // A named label with a statement behind it on the same line.
    const char* line = ctx->line ? ctx->line->text.data() : "";
    std::string label = first_word(line);
    // First nonblank after the leading blanks and the label word; it must be the colon.
    size_t colon =
        std::string(line).find_first_not_of(" \t", std::strspn(line, " \t") + label.size());
    // A failed text containing ':' had its colon put back by compile_line because nothing followed
    // it, so it is a lone label and is excluded here.
    if (!label.empty() && label == word && colon != std::string::npos && line[colon] == ':' &&
        g_failed.text.find(':') == std::string::npos)
        return "标签 " + word + ": 要单独占一行，后面不能再写语句";
    // A bare known procedure name is a call written without parentheses.
    if (after == '\0' && find_procedure(ctx, word))
        return "调用 " + word + " 要写括号：" + word + "()";
    // Something starting with a letter and followed by neither = nor ( is neither a statement nor
    // an assignment.
    if (is_letter(body[0]) && after != '=' && after != '(')
        return word + " 不是语句，也不是赋值（赋值要写 " + word + " = 值）";
    return {};
}

// Words an expression or a statement may hold besides names.
bool operator_or_keyword(const std::string& word) {
    static const char* const words[] = {"AND",  "OR",     "NOT",   "XOR",   "MOD", "EQV",   "IMP",
                                        "THEN", "TO",     "STEP",  "ELSE",  "IF",  "GOTO",  "GOSUB",
                                        "CASE", "SELECT", "UNTIL", "WHILE", "IS",  "SHARED"};
    for (const char* w : words)
        if (word == w) return true;
    for (const StatementEntry& e : g_statementTable)
        if (word == e.keyword) return true;
    return false;
}

// The first name in the statement that the compiler does not know at this
// point: a variable used before it is given a value, or a call of nothing.
std::string explain_unknown_name(CompilerContext* ctx, const std::string& text) {
    // The name a statement assigns to is declared by the assignment.
    size_t first_end = 0;
    std::string first = first_word(text, &first_end);
    size_t target = text.find_first_not_of(" \t");
    if (first == "LET" || first == "FOR") target = text.find_first_not_of(" \t", first_end);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        // A letter right after a letter, digit, underscore or dot continues a token rather than
        // starting a name; for example the E of 1E5 is not taken for a name.
        bool inside_word = i > 0 && (is_letter(text[i - 1]) || is_digit(text[i - 1]) ||
                                     text[i - 1] == '_' || text[i - 1] == '.');
        if (quoted || !is_letter(c) || inside_word) continue;
        std::string name;
        size_t end = i + size_t(scan_name(text.c_str() + i, name));
        char after = next_nonblank(text, end);
        size_t resume = end;
        if (operator_or_keyword(name) || (i == target && after == '=')) {
            // The loop's ++i then lands just past the name.
            i = resume - 1;
            continue;
        }
        // A name followed by ( must be an array, procedure or function; any other name must be a
        // variable.
        if (after == '(') {
            if (!find_array(ctx, name) && !find_procedure(ctx, name) && !find_function(ctx, name))
                return name + " 既不是数组，也不是函数";
        } else if (!find_variable(ctx, name)) {
            // A builtin used as a plain name is reported with the parentheses it needs: "()" when
            // its row takes no arguments, "(…)" otherwise.
            if (int number = find_builtin(name))
                return name + " 是内部函数，要写成 " + name +
                       (builtin_row(number).count ? "(…)" : "()");
            return name + " 还没有定义：变量要先赋值或用 DIM 定义，再在表达式里使用";
        }
        i = resume - 1;
    }
    return {};
}

// A built-in routine called with the wrong number of arguments, or used where
// its result (or the lack of one) does not fit.
std::string explain_builtin_call(const std::string& text) {
    bool quoted = false;
    size_t first = text.find_first_not_of(" \t");
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        bool inside_word = i > 0 && (is_letter(text[i - 1]) || is_digit(text[i - 1]) ||
                                     text[i - 1] == '_' || text[i - 1] == '.');
        if (quoted || !is_letter(text[i]) || inside_word) continue;
        std::string name;
        size_t end = i + size_t(scan_name(text.c_str() + i, name));
        size_t open = text.find_first_not_of(" \t", end);
        int number = find_builtin(name);
        if (!number || open == std::string::npos || text[open] != '(') {
            i = end - 1;
            continue;
        }
        const BuiltinRow& row = builtin_row(number);
        int depth = 0, commas = 0;
        bool inner_quote = false, any = false;
        size_t k = open;
        for (; k < text.size(); ++k) {
            char c = text[k];
            if (c == '"') inner_quote = !inner_quote;
            if (inner_quote) {
                any = true;
                continue;
            }
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                break;
            else if (depth == 1 && c == ',')
                ++commas;
            else if (depth >= 1 && c != ' ' && c != '\t')
                any = true;
        }
        // any records a nonblank or a quoted text inside the parentheses. "F()" gives 0, and "F(1,
        // 2)" gives 1 comma, so 2 arguments.
        int given = any ? commas + 1 : 0;
        if (given != row.count)
            return name + " 要 " + std::to_string(row.count) + " 个参数，这里有 " +
                   std::to_string(given) + " 个";
        // Example: "BEEP(1)" stands first and is a statement; in "X = BEEP(1)" the name is not
        // first.
        bool statement = i == first;
        if (statement && row.result != 0) return name + " 有返回值，要写成 变量 = " + name + "(…)";
        if (!statement && row.result == 0) return name + " 没有返回值，不能用在表达式里";
        // After a balanced call, scanning resumes just inside its "(" so builtins nested in the
        // arguments are checked too; unbalanced parentheses resume after the name.
        i = k < text.size() ? open : end - 1;
    }
    return {};
}

// An assignment of a text to a number or of a number to a text.
std::string explain_assignment_type(const std::string& text) {
    size_t end = 0;
    std::string name = first_word(text, &end);
    if (name == "LET") {
        size_t after_let = end;
        name = first_word(text.substr(after_let), &end);
        end += after_let;
    }
    size_t eq = text.find_first_not_of(" \t", end);
    if (name.empty() || eq == std::string::npos || text[eq] != '=') return {};
    size_t value = text.find_first_not_of(" \t", eq + 1);
    // "N =" with nothing after it.
    if (value == std::string::npos) return name + " = 后面缺少值";
    size_t value_end = 0;
    std::string first = first_word(text.substr(value), &value_end);
    bool text_value = text[value] == '"' || (!first.empty() && first.back() == '$');
    bool number_value =
        is_digit(text[value]) || text[value] == '-' || (!first.empty() && first.back() != '$');
    if (name.back() != '$' && text_value)
        return name + " 是数值变量，不能赋给它文字；文字变量名要以 $ 结尾";
    if (name.back() == '$' && number_value && !text_value)
        return name + " 是文字变量，不能赋给它数值";
    return {};
}

std::string upper_text(std::string text) {
    for (char& c : text)
        c = upper(c);
    return text;
}

// A statement inside another (the branch of a one-line IF) failed: what is
// wrong with it is what is wrong.
std::string explain_nested(CompilerContext* ctx, const std::string& text) {
    // The snapshot only differs from ctx->statement when the failure came from a nested
    // compile_text statement. The inner statement's own text prefixes the explanation.
    if (!g_failed.noted || !ctx->statement || g_failed.text == ctx->statement->text.data())
        return {};
    std::string inner = explain_assignment_type(text);
    if (inner.empty()) inner = explain_parse_error(ctx, text);
    return inner.empty() ? inner : utf8(trimmed(text)) + "：" + inner;
}

// EXIT in the branch of a one-line IF. The IF of EXIT IF is taken for the start
// of a nested IF there, which leaves a bare EXIT; EXIT DO fails as it would on
// a line of its own.
std::string explain_exit_in_if(CompilerContext* ctx, const std::string& text) {
    size_t end = 0;
    if (first_word(text, &end) != "EXIT") return {};
    std::string what = first_word(text.substr(end));
    if (what == "DO") return explain_exit_do(ctx);
    // ctx->statement is the line's own statement, the one-line IF; it is uppercased so "exit if"
    // is found too.
    std::string statement = ctx->statement ? upper_text(ctx->statement->text.data()) : "";
    if (what.empty() && statement.find("EXIT IF") != std::string::npos)
        return "单行 IF 里不能写 EXIT IF（其中的 IF 会被当作又一个 IF 的开头）：EXIT IF "
               "只能写在块 IF 里，THEN 后换行，EXIT IF 单独占一行";
    return {};
}

// LOOP WHILE and LOOP UNTIL close only a plain DO with nothing left open on it.
std::string explain_loop_condition(const CompilerContext* ctx) {
    // block_count is checked against the vector's size before indexing. The top entry is the
    // innermost open block, and its kind decides the message.
    if (!ctx->block_count || ctx->blocks.size() < ctx->block_count) return {};
    uint32_t top = ctx->blocks[ctx->block_count - 1u].kind;
    if (top == BLOCK_EXIT_DO)
        return "DO … LOOP WHILE/UNTIL 里不能用 EXIT DO：EXIT DO 只能跳出不带条件的 DO … LOOP";
    if (top == BLOCK_DO_WHILE || top == BLOCK_DO_UNTIL)
        return "DO WHILE 和 DO UNTIL 只能用 LOOP 结束，条件不能两头都写";
    return {};
}

// The selector of SELECT CASE is a numeric variable (or a numeric expression).
std::string explain_selector(const std::string& text) {
    std::string body = trimmed(text);
    size_t end = 0;
    if (first_word(body, &end) == "SELECT") body = trimmed(body.substr(end));
    if (first_word(body, &end) == "CASE") body = trimmed(body.substr(end));
    if (body.empty()) return "SELECT CASE 后面缺少要比较的数值变量";
    std::string name = first_word(body);
    if (body[0] == '"' || (!name.empty() && name.back() == '$'))
        return "SELECT CASE 后面要写数值变量，" + utf8(name.empty() ? body : name) +
               " 是文字；文字不能用 SELECT CASE 比较，请用 IF … ELSE IF";
    return "SELECT CASE 后面要写数值变量";
}

// Line n of the source, as the compiler counted it.
std::string source_line(int n) {
    // high is the number of source bytes read, which read_source sets.
    std::string_view source(reinterpret_cast<const char*>(g_sourceBuffer.bytes.get()),
                            g_sourceBuffer.bytes ? g_sourceBuffer.high : 0);
    std::vector<std::string_view> lines = source_lines(source);
    // Lines count from 1; any other n gives empty.
    if (n < 1 || size_t(n) > lines.size()) return {};
    return std::string(lines[size_t(n - 1)]);
}

// The line that opened a block, from the code address it keeps. An opener
// that writes no code shares its address with the lines after it: the first
// of them that begins with the keyword is the one.
int opening_line(uint32_t address, const char* keyword) {
    // Every line whose code starts at address is a candidate. Leading digits are skipped so a
    // line-number label such as "20 FOR I = 1 TO 3" still shows FOR. When no candidate matches,
    // line_of_offset decides.
    std::vector<int> lines = lines_at_offset(g_lineTable, address);
    for (int line : lines) {
        std::string text = source_line(line);
        size_t start = text.find_first_not_of(" \t0123456789");
        if (start == std::string::npos) continue;
        std::string word = first_word(text.substr(start));
        if (word == keyword) return line;
    }
    return line_of_offset(g_lineTable, address);
}

std::string explain_array_definition(const std::string& text) {
    // No parenthesis means no bounds. A blank right after "(" or "," gets its own message.
    // Anything else is blamed on bounds that are not decimal digits.
    size_t open = text.find('(');
    if (open == std::string::npos) return "数组要写界限，例如 DIM A(10)";
    for (size_t i = open; i + 1 < text.size(); ++i)
        if ((text[i] == '(' || text[i] == ',') && (text[i + 1] == ' ' || text[i + 1] == '\t'))
            return "数组界限要紧跟在括号或逗号后面，不能有空格：写成 (10,20)";
    return "数组界限要写成十进制数字，例如 DIM A(10,20)";
}
} // namespace

void note_failed_statement(const Statement* st) {
    // The first note wins until forget_failed_statement clears noted.
    if (g_failed.noted) return;
    g_failed.noted = true;
    g_failed.text = st->text.data();
    g_failed.comment = st->comment;
    // parse_statement_head already wrote a NUL at the apostrophe, so the copy ends there; adding
    // the apostrophe back is what explain_parse_error's comment-only test looks for.
    if (st->comment >= 0 && size_t(st->comment) <= g_failed.text.size()) {
        // The text was cut where the comment began; the apostrophe goes back
        // so that a line that was only a comment can be told.
        g_failed.text = std::string(st->text.data(), size_t(st->comment));
        g_failed.text += '\'';
    }
    g_failed.number = st->number;
}

void forget_failed_statement() {
    // The text is kept, but with noted false it is neither used nor protected from the next note.
    g_failed.noted = false;
    g_failed.comment = -1;
    g_failed.number = 0;
}

void explain_statement_failure(CompilerContext* ctx, CompileMessage message) {
    g_detail.clear();
    // When nothing was noted, as for an empty item between colons, every explainer sees an empty
    // text.
    const std::string& text = g_failed.noted ? g_failed.text : std::string();
    switch (message) {
    case MSG_PARSE_ERROR:
        g_detail = explain_assignment_type(text);
        if (g_detail.empty()) g_detail = explain_parse_error(ctx, text);
        if (g_detail.empty()) g_detail = explain_builtin_call(text);
        if (g_detail.empty()) g_detail = explain_unknown_name(ctx, text);
        break;
    case MSG_ARRAY_DEFINITION:
        g_detail = explain_array_definition(text);
        break;
    case MSG_ZERO_DIMENSION:
        g_detail = "数组界限不能是 0，也不能空着";
        break;
    case MSG_SEPARATOR_NOT_COMMA:
        g_detail = "数组的两个界限之间要用逗号分开";
        break;
    case MSG_IF:
        // upper_text lets a lowercase then count; " THEN" needs a blank before it.
        if (first_word(text) == "IF" && upper_text(text).find(" THEN") == std::string::npos) {
            g_detail = "IF 的条件后面缺少 THEN";
            break;
        }
        g_detail = explain_exit_in_if(ctx, text);
        if (g_detail.empty()) g_detail = explain_builtin_call(text);
        if (g_detail.empty()) g_detail = explain_unknown_name(ctx, text);
        if (g_detail.empty()) g_detail = explain_nested(ctx, text);
        break;
    case MSG_PRINT:
        g_detail = explain_builtin_call(text);
        if (g_detail.empty()) g_detail = explain_unknown_name(ctx, text);
        if (g_detail.empty())
            g_detail = "PRINT 的各项之间只能用分号 ; 分开，每项是一个数值或文字表达式，最多 10 项";
        break;
    case MSG_EXIT_DO_WITHOUT_DO:
        g_detail = explain_exit_do(ctx);
        break;
    case MSG_DO:
        g_detail = explain_loop_condition(ctx);
        break;
    case MSG_SELECT_VARIABLE_MISSING:
        g_detail = explain_selector(text);
        break;
    case MSG_PROGRAM_TOO_LARGE:
        // explain_variable_area writes g_detail itself.
        explain_variable_area(ctx);
        break;
    case MSG_CONST_WRITTEN:
        g_detail = first_word(text) + " 语句不能写入常量";
        break;
    default:
        g_detail = explain_builtin_call(text);
        if (g_detail.empty()) g_detail = explain_unknown_name(ctx, text);
        if (g_detail.empty()) g_detail = explain_nested(ctx, text);
        break;
    }
}

// Repeats exceeded_limit's tests in the same order, so the detail names the limit that made the
// message. The bounds are shown as MAX - 1 because reaching MAX already counts as over.
void explain_limit(CompilerContext* ctx, CompileMessage message) {
    const ProcRecord* p = ctx->current;
    // procs[0] is the main program; any other current record is a procedure.
    const char* where = p == &ctx->procs[0] ? "主程序" : "本过程";
    auto count = [](int n) { return std::to_string(n); };
    if (message == MSG_TOO_MANY_DECLARATIONS) {
        g_detail = "DECLARE 达到 " + count(ctx->declaration_count) + " 个，上限 " +
                   count(MAX_DECLARES - 1);
    } else if (message == MSG_TOO_MANY_CONSTANTS) {
        // Both counters share one message; the constant count is tested first, as in
        // exceeded_limit.
        g_detail = ctx->constant_count > MAX_CONSTANTS
                       ? "常量和 DATA 项达到 " + count(ctx->constant_count) + " 个，上限 " +
                             count(MAX_CONSTANTS)
                       : "常量表达到 " + count(ctx->const_table_count) + " 个，上限 " +
                             count(MAX_CONST_TABLES);
    } else if (ctx->table_overflow) {
        g_detail = "这一条语句向编译器的表里加了太多项";
    } else if (p->variable_count >= MAX_VARIABLES) {
        g_detail = std::string(where) + "的变量达到 " + count(p->variable_count) + " 个，上限 " +
                   count(MAX_VARIABLES - 1);
    } else if (p->array_count >= MAX_ARRAYS) {
        g_detail = std::string(where) + "的数组达到 " + count(p->array_count) + " 个，上限 " +
                   count(MAX_ARRAYS - 1);
    } else if (p->temp.count >= MAX_TEMPS) {
        g_detail = std::string(where) + "的临时变量达到 " + count(p->temp.count) + " 个，上限 " +
                   count(MAX_TEMPS - 1) +
                   "；每个 FOR 的临时变量要到主程序或过程结束才释放，可把循环放进 SUB";
    } else if (p->fixup_count >= MAX_FIXUPS) {
        g_detail = std::string(where) + "使用临时变量达到 " + count(p->fixup_count) + " 处，上限 " +
                   count(MAX_FIXUPS - 1) + "；可把一部分代码放进 SUB";
    } else if (ctx->block_count >= MAX_BLOCKS) {
        g_detail = "未结束的 FOR、DO、IF 等块达到 " + count(ctx->block_count) + " 个，上限 " +
                   count(MAX_BLOCKS - 1);
    }
}

// area_passed_line is the first line after which the main program's area was over MAX_VAR_MEMORY,
// recorded by compile_line; 0 leaves the line out.
void explain_variable_area(const CompilerContext* ctx) {
    const ProcRecord& main = ctx->procs[0];
    g_detail = "变量区已用 " + std::to_string(main.variable_size) + " 字节，上限 " +
               std::to_string(MAX_VAR_MEMORY);
    if (ctx->area_passed_line > 0)
        g_detail += "；第" + std::to_string(ctx->area_passed_line) + "行越过了上限";
}

void explain_open_block(const CompilerContext* ctx) {
    // Scans from the innermost block outward and names the first one of a kind listed below; other
    // kinds are passed over.
    for (int i = int(ctx->block_count) - 1; i >= 0; --i) {
        const BlockRecord& b = ctx->blocks[size_t(i)];
        const char* opened = nullptr;
        const char* closer = nullptr;
        switch (b.kind) {
        case BLOCK_FOR:
            opened = "FOR";
            closer = "NEXT";
            break;
        case BLOCK_DO:
        case BLOCK_DO_UNTIL:
        case BLOCK_DO_WHILE:
            opened = "DO";
            closer = "LOOP";
            break;
        case BLOCK_WHILE:
            opened = "WHILE";
            closer = "WEND";
            break;
        case BLOCK_IF:
        case BLOCK_ELSE:
        case BLOCK_ELSE_IF:
            opened = "IF";
            closer = "END IF";
            break;
        case BLOCK_SELECT:
        case BLOCK_CASE:
        case BLOCK_CASE_ELSE:
            opened = "SELECT CASE";
            closer = "END SELECT";
            break;
        case BLOCK_SUB:
            opened = "SUB";
            closer = "END SUB";
            break;
        case BLOCK_FUNCTION:
            opened = "FUNCTION";
            closer = "END FUNCTION";
            break;
        default:
            continue;
        }
        std::string keyword = opened;
        // Only the opener's first word is searched for, so "SELECT CASE" is looked up as SELECT.
        int line = opening_line(b.address, keyword.substr(0, keyword.find(' ')).c_str());
        g_detail = std::string(opened) + " 缺少对应的 " + closer;
        // A line of 0 or less leaves the message without a line number.
        if (line > 0) g_detail = "第" + std::to_string(line) + "行的 " + g_detail;
        return;
    }
}

void explain_undefined(const std::string& name, bool label) {
    // An empty name leaves the detail as it was.
    if (name.empty()) return;
    g_detail = label ? "标签 " + name + " 没有定义" : name + " 只有声明或调用，没有定义";
}

void explain_destination_not_file() {
    g_detail = "目标文件不是普通文件（目录、设备或管道），不能写入";
}

void explain_destination_unwritable(int error_number) {
    // The errno values with a plain cause get a fixed sentence; any other value gets strerror's
    // text.
    switch (error_number) {
    case ENOENT:
    case ENOTDIR:
        g_detail = "目标文件夹不存在";
        break;
    case EACCES:
    case EPERM:
        g_detail = "没有写入目标文件夹的权限";
        break;
    case EROFS:
        g_detail = "目标文件夹在只读文件系统上";
        break;
    case ENOSPC:
    case EDQUOT:
        g_detail = "磁盘空间不足，目标文件没有写入";
        break;
    default:
        g_detail = std::string("无法写入目标文件：") + std::strerror(error_number);
        break;
    }
}

const std::string& last_compile_detail() {
    return g_detail;
}

void clear_compile_detail() {
    // Also forgets the noted statement, so a new compile starts with no snapshot.
    g_detail.clear();
    forget_failed_statement();
}
