/*
 * Builds the reference list of the language's statements and built-in routines, and looks words up
 * in it. The list is made once, on the first call of language_entries(). Statements come first, in
 * the order of statement_keywords(), and only keywords that have a wording here get an entry.
 * Every built-in follows in routine order: its name and result type come from g_builtinList and
 * its parameter text from the wording row at the same index. find_language_entry ignores case and
 * prefers a two-word keyword when the following word completes it.
 */
#include "diagnostics/language_reference.h"

#include <cstring>

#include "compiler/language_words.h"
#include "icode/builtins.h"

namespace {

// One statement's text: the keyword as statement_keywords() spells it, a syntax line and a
// one-sentence summary.
struct Wording {
    const char* name;
    const char* syntax;
    const char* summary;
};

// Statements that the compiler compiles (the reserved words without a handler
// have no entry). Checked against the statement table when the list is built.
constexpr Wording g_statementWords[] = {
    {"CASE", "CASE 值[, 值...]", "SELECT CASE 中的一个分支，选择值等于其中一个值时执行。"},
    {"CASE ELSE", "CASE ELSE", "SELECT CASE 中其余情况的分支。"},
    {"CLS", "CLS", "清除屏幕，光标回到左上角。"},
    {"COMMON", "COMMON SHARED 变量[, 变量...]",
     "定义全局变量，主程序和所有 SUB、FUNCTION 都能使用。"},
    {"CONST", "CONST 名字 = 值  或  CONST 名字() = {值, ...}",
     "定义常量或常量数组，其值不能被改写。"},
    {"DATA", "DATA 值[, 值...]", "列出供 READ 依次读取的数据。"},
    {"DEC", "DEC 变量", "把数值变量减 1。"},
    {"DECLARE", "DECLARE SUB 名字(参数...)  或  DECLARE FUNCTION 名字(参数...)",
     "在使用前声明 SUB 或 FUNCTION 及其参数。"},
    {"DEF", "DEF FN名字(参数...) = 表达式", "定义一行写成的函数。"},
    {"DIM", "DIM 变量  或  DIM 数组(上界[, 上界])  或  DIM SHARED 数组(上界)",
     "定义变量或数组；DIM SHARED 定义全局数组。"},
    {"DO", "DO ... LOOP", "开始一个循环，直到对应的 LOOP。"},
    {"DO UNTIL", "DO UNTIL 条件 ... LOOP", "条件不成立时反复执行循环体。"},
    {"DO WHILE", "DO WHILE 条件 ... LOOP", "条件成立时反复执行循环体。"},
    {"ELSE", "ELSE", "IF 结构中条件都不成立时执行的部分。"},
    {"ELSE IF", "ELSE IF 条件 THEN", "IF 结构中的又一个条件分支。"},
    {"END", "END", "结束程序；每个程序必须有 END 语句。"},
    {"END FUNCTION", "END FUNCTION", "结束 FUNCTION 的定义。"},
    {"END IF", "END IF", "结束多行 IF 结构。"},
    {"END SELECT", "END SELECT", "结束 SELECT CASE 结构。"},
    {"END SUB", "END SUB", "结束 SUB 的定义。"},
    {"EXIT DO", "EXIT DO", "立即跳出当前的 DO 循环。"},
    {"EXIT FOR", "EXIT FOR", "立即跳出当前的 FOR 循环。"},
    {"EXIT IF", "EXIT IF", "立即跳到当前 IF 结构的 END IF 之后。"},
    {"FOR", "FOR 变量 = 初值 TO 终值 [STEP 步长]", "计数循环，直到对应的 NEXT。"},
    {"FUNCTION", "FUNCTION 名字(参数...) ... END FUNCTION",
     "定义返回一个值的函数，给函数名赋值即为返回值。"},
    {"GOSUB", "GOSUB 标号", "调用标号处的子程序，遇到 RETURN 时返回。"},
    {"GOTO", "GOTO 标号", "跳到标号处继续执行。"},
    {"IF", "IF 条件 THEN 语句  或  IF 条件 THEN ... END IF", "条件成立时执行 THEN 后的部分。"},
    {"INC", "INC 变量", "把数值变量加 1。"},
    {"INPUT", "INPUT [\"提示\";] 变量[, 变量...]", "从键盘读入数值或字符串。"},
    {"LET", "[LET] 变量 = 表达式", "给变量赋值，LET 可以省略。"},
    {"LOOP", "LOOP", "结束 DO 循环，回到 DO。"},
    {"LOOP UNTIL", "LOOP UNTIL 条件", "条件不成立时回到 DO 继续循环。"},
    {"LOOP WHILE", "LOOP WHILE 条件", "条件成立时回到 DO 继续循环。"},
    {"NEXT", "NEXT [变量]", "结束 FOR 循环的一次，变量加上步长后继续。"},
    {"ON", "ON 表达式 GOTO 标号[, 标号...]  或  ON 表达式 GOSUB 标号[, ...]",
     "按表达式的值（从 1 起）跳到或调用列表中的标号。"},
    {"PAUSE", "PAUSE", "暂停程序，等待按键。"},
    {"PRINT", "PRINT [表达式][; 表达式...]", "在屏幕的光标处显示数值和字符串。"},
    {"READ", "READ 变量[, 变量...]", "从 DATA 数据中依次读取到变量。"},
    {"REM", "REM 注释  或  ' 注释", "注释，到行尾为止的文字不被编译。"},
    {"RESTORE", "RESTORE [标号]", "让 READ 从头（或从标号处的 DATA）重新读取。"},
    {"RETURN", "RETURN", "从 GOSUB 调用的子程序返回。"},
    {"SELECT CASE", "SELECT CASE 变量 ... END SELECT", "按变量的值选择执行一个 CASE 分支。"},
    {"STOP", "STOP", "停止程序的运行。"},
    {"SUB", "SUB 名字(参数...) ... END SUB", "定义不返回值的过程，以 名字(参数) 调用。"},
    {"WEND", "WEND", "结束 WHILE 循环，回到 WHILE。"},
    {"WHILE", "WHILE 条件 ... WEND", "条件成立时反复执行到 WEND 为止的语句。"},
    {"XPRINT", "XPRINT [表达式][; 表达式...]", "在消息行显示数值和字符串。"},
};

// The built-ins' parameter names (by argument pattern, one per letter) and the sentence.
struct BuiltinWording {
    const char* name;
    const char* parameters; // comma-separated
    const char* summary;
};
// Rows must follow the routine order of g_builtinList, because build_entries joins the two tables
// row by row.
constexpr BuiltinWording g_builtinWords[] = {
    {"STRCMP", "A$, B$", "比较两个字符串：相等为 0，A$ 小为 -1，大为 1。"},
    {"STRCPY", "目标$, 源$", "把源字符串复制到目标字符串变量。"},
    {"STRLEN", "S$", "字符串的字节数。"},
    {"STRNCAT", "目标$, 源$, N", "把源字符串的至多 N 个字节接在目标字符串之后。"},
    {"STRNCMP", "A$, B$, N", "比较两个字符串的前 N 个字节：相等为 0，否则 -1 或 1。"},
    {"SYSPUTCHAR", "X, Y, 字符码", "在 (X, Y) 处画一个字符（半角或全角）。"},
    {"SYSPRTSTRG", "X, Y, 文字", "在 (X, Y) 处显示数值或字符串。"},
    {"CLSPART", "X1, Y1, X2, Y2", "清除屏幕上的一个矩形区域。"},
    {"CIRCLE", "X, Y, R", "以 (X, Y) 为圆心、R 为半径画圆。"},
    {"LINE", "X1, Y1, X2, Y2", "从 (X1, Y1) 到 (X2, Y2) 画直线。"},
    {"BOX", "X1, Y1, X2, Y2", "画矩形的边框。"},
    {"PSET", "X, Y, M", "M 不为 0 时点亮 (X, Y) 处的点，为 0 时清除。"},
    {"FILLRECT", "X1, Y1, X2, Y2", "画实心矩形。"},
    {"PUTPCT", "X, Y, 宽, 高, 图片", "在 (X, Y) 处显示常量数组中的图片。"},
    {"LINECLEAR", "X1, Y1, X2, Y2", "擦除从 (X1, Y1) 到 (X2, Y2) 的直线。"},
    {"CIRCLECLEAR", "X, Y, R", "擦除以 (X, Y) 为圆心、R 为半径的圆。"},
    {"RECTCLEAR", "X1, Y1, X2, Y2", "擦除矩形的边框。"},
    {"GETKEY", "", "等待一个按键并返回它的键码。"},
    {"ABS", "N", "数的绝对值。"},
    {"INT", "N", "数的整数部分（数都是整数，结果不变）。"},
    {"RND", "N", "0 到 N-1 之间的随机数。"},
    {"VAL", "S$", "把字符串开头的数字转换为数值。"},
    {"FILLCIRCLE", "X, Y, R", "画实心圆。"},
    {"LCDREVERSE", "X1, Y1, X2, Y2", "把屏幕上一个矩形区域反色显示。"},
    {"STRCAT", "目标$, 源$", "把源字符串接在目标字符串之后。"},
    {"LOCATE", "行, 列", "把文字光标移到第几行第几列（从 1 起）。"},
    {"DELAY", "N", "等待 N×10 毫秒。"},
    {"TIMEROPEN", "N", "打开定时器，每 N×10 毫秒 GETKEY 得到一次键码 135。"},
    {"TIMERCLOSE", "", "关闭定时器。"},
    {"KEYDETECT", "", "有按键等待读取时为 1，否则为 0。"},
    {"CHR$", "N", "键码为 N 的单字节字符串。"},
};
// Only the row count is checked at compile time; the order has to be kept by hand.
static_assert(sizeof g_builtinWords / sizeof g_builtinWords[0] == BUILTIN_COUNT);

// Splits a parameter text into names: "X1, Y1, X2, Y2" gives {"X1", "Y1", "X2", "Y2"}. Empty items
// are dropped, so "" gives an empty vector, as for GETKEY.
std::vector<std::string> split_parameters(const char* list) {
    std::vector<std::string> out;
    std::string item;
    for (const char* p = list;; ++p) {
        // The terminating '\0' is handled like a comma, so the last name is stored before the loop
        // ends.
        if (*p == ',' || *p == '\0') {
            if (!item.empty()) out.push_back(item);
            item.clear();
            if (!*p) break;
            // Skips the one blank after a comma; a second blank would become part of the next
            // name.
            if (p[1] == ' ') ++p;
        } else {
            item += *p;
        }
    }
    return out;
}

std::vector<LanguageEntry> build_entries() {
    std::vector<LanguageEntry> entries;
    // Keyword order decides the order of the statements. The inner loop does not stop at a match,
    // so each wording whose name equals the keyword adds an entry, and a keyword without a wording
    // adds none.
    for (const std::string& keyword : statement_keywords()) {
        for (const Wording& w : g_statementWords)
            if (keyword == w.name) {
                LanguageEntry e;
                e.kind = LanguageEntry::statement;
                e.name = w.name;
                e.syntax = w.syntax;
                e.summary = w.summary;
                entries.push_back(std::move(e));
            }
    }
    // Built-in numbers run from 1 to BUILTIN_COUNT, while both tables are indexed from 0.
    for (int n = 1; n <= BUILTIN_COUNT; ++n) {
        const BuiltinInfo& row = g_builtinList[n - 1];
        const BuiltinWording& w = g_builtinWords[n - 1];
        LanguageEntry e;
        e.kind = LanguageEntry::builtin;
        e.name = row.name;
        e.result = row.result;
        e.parameters = split_parameters(w.parameters);
        // A routine with a result is shown as an assignment: CHR$ (result 2) gives "结果 = CHR$(N)",
        // and LOCATE with no result gives "LOCATE(行, 列)".
        e.syntax = std::string(row.result ? "结果 = " : "") + row.name + "(" + w.parameters + ")";
        e.summary = w.summary;
        entries.push_back(std::move(e));
    }
    return entries;
}

// Folds only a to upper case, by subtracting 32 from 'a' to 'z', so b is taken to be upper case
// already. Words of different length never match, so "END" does not match "END IF".
bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 32) : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

} // namespace

// The function-local static is built on the first call and lives until the program exits, so
// returned pointers and references stay valid. The language makes its initialisation thread-safe.
const std::vector<LanguageEntry>& language_entries() {
    static const std::vector<LanguageEntry> entries = build_entries();
    return entries;
}

// One pass over the whole list. A two-word entry whose words match word and next_word is returned
// at once, even when a one-word entry matched earlier, so "END" + "IF" gives END IF.
const LanguageEntry* find_language_entry(std::string_view word, std::string_view next_word) {
    const LanguageEntry* single = nullptr;
    for (const LanguageEntry& e : language_entries()) {
        std::string_view name = e.name;
        size_t blank = name.find(' ');
        if (blank == std::string_view::npos) {
            // Only the first one-word match is kept.
            if (!single && same_word(word, name)) single = &e;
        } else if (!next_word.empty() && same_word(word, name.substr(0, blank)) &&
                   same_word(next_word, name.substr(blank + 1))) {
            return &e;
        }
    }
    // A one-word match wins whenever next_word completed no two-word entry; "END" + "X" gives END.
    if (single) return single;
    // COMMON is written COMMON SHARED; SELECT only as SELECT CASE.
    for (const LanguageEntry& e : language_entries()) {
        std::string_view name = e.name;
        size_t blank = name.find(' ');
        if (blank != std::string_view::npos && same_word(word, name.substr(0, blank))) return &e;
    }
    return nullptr;
}
