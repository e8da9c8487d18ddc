#include "halden/editing/quillo_words.h"

#include "icode/builtins.h"

namespace {
struct Row {
    const char* word;
    const char* syntax;
    const char* summary;
};

// The statements as the compiler's keyword table names them (two-word keywords
// appear as their first word; the second is a keyword of its own).
const Row STATEMENTS[] = {
    {"AS", "DIM name(size) AS type", ""},
    {"CALL", "CALL name(arguments)", "调用一个SUB。"},
    {"CASE", "CASE value | CASE ELSE", "SELECT CASE 的一个分支。"},
    {"CLS", "CLS", "清除屏幕。"},
    {"COMMON", "COMMON SHARED name, name, ...", "定义在SUB和FUNCTION中也能用的全局变量。"},
    {"CONST", "CONST name = value", "定义常量。"},
    {"DATA", "DATA value, value, ...", "给READ准备的常量。"},
    {"DEC", "DEC variable", "变量减一。"},
    {"DECLARE", "DECLARE SUB name(parameters) | DECLARE FUNCTION name(parameters)",
     "在使用之前声明SUB或FUNCTION。"},
    {"DEF", "DEF FNname(parameters) = expression", "定义单行函数。"},
    {"DIM", "DIM name(size), ...", "定义数组或变量。"},
    {"DO", "DO [WHILE|UNTIL condition] ... LOOP", "循环。"},
    {"ELSE", "ELSE | ELSE IF condition THEN", "IF 的其他分支。"},
    {"END", "END | END IF | END SELECT | END SUB | END FUNCTION", "结束程序或一个结构。"},
    {"ERASE", "ERASE", "保留字。"},
    {"EXIT", "EXIT DO | EXIT FOR | EXIT IF", "提前离开循环或IF。"},
    {"FOR", "FOR variable = start TO limit [STEP step]", "计数循环，到NEXT为止。"},
    {"FUNCTION", "FUNCTION name(parameters) ... END FUNCTION", "定义有返回值的函数。"},
    {"GOSUB", "GOSUB label", "调用标号处的子程序，RETURN 返回。"},
    {"GOTO", "GOTO label", "跳到标号处。"},
    {"IF", "IF condition THEN [statement] ... [ELSE IF condition THEN] [ELSE] END IF",
     "条件判断。"},
    {"INC", "INC variable", "变量加一。"},
    {"INPUT", "INPUT variable, ...", "从键盘输入。"},
    {"LET", "LET variable = expression", "赋值。"},
    {"LOOP", "LOOP [WHILE|UNTIL condition]", "DO 循环的结尾。"},
    {"NEXT", "NEXT variable", "FOR 循环的结尾。"},
    {"ON", "ON selector GOSUB label, ... | ON selector GOTO label, ...", "按数值选择标号。"},
    {"PAUSE", "PAUSE", "暂停。"},
    {"PRINT", "PRINT item; item, ...", "在屏幕上显示。"},
    {"QUIT", "QUIT", "保留字。"},
    {"READ", "READ variable, ...", "读取DATA中的常量。"},
    {"REM", "REM comment", "注释。"},
    {"RESTORE", "RESTORE", "从头读取DATA。"},
    {"RETURN", "RETURN", "从GOSUB返回。"},
    {"SELECT", "SELECT CASE selector ... END SELECT", "按数值选择分支。"},
    {"SHARED", "COMMON SHARED name, ...", ""},
    {"STEP", "FOR variable = start TO limit STEP step", ""},
    {"STOP", "STOP", "停止程序。"},
    {"SUB", "SUB name(parameters) ... END SUB", "定义子程序。"},
    {"THEN", "IF condition THEN", ""},
    {"TO", "FOR variable = start TO limit", ""},
    {"UNTIL", "DO UNTIL condition | LOOP UNTIL condition", ""},
    {"WEND", "WEND", "WHILE 循环的结尾。"},
    {"WHILE", "WHILE condition ... WEND", "条件循环。"},
    {"XPRINT", "XPRINT item, ...", "在信息行显示。"},
};

const char* const OPERATORS[] = {"AND", "EQV", "IMP", "MOD", "NOT", "OR", "XOR"};

std::string builtin_syntax(const BuiltinInfo& info) {
    std::string syntax = info.name;
    std::string_view pattern = info.pattern;
    if (pattern.empty() && info.result == 0) return syntax;
    syntax += '(';
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i) syntax += ", ";
        syntax += pattern[i] == 'n' ? "数" : pattern[i] == 'c' ? "串$" : "数或串";
    }
    return syntax + ')';
}

std::vector<QuilloWord> make_words() {
    std::vector<QuilloWord> words;
    for (const Row& row : STATEMENTS)
        words.push_back({row.word, WordKind::statement, row.syntax, row.summary});
    for (const char* word : OPERATORS)
        words.push_back({word, WordKind::operator_word, std::string("a ") + word + " b", ""});
    for (const BuiltinInfo& info : g_builtinList) {
        const char* result = info.result == 1   ? "返回数值。"
                             : info.result == 2 ? "返回字符串。"
                                                : "";
        words.push_back({info.name, WordKind::builtin, builtin_syntax(info), result});
    }
    return words;
}
} // namespace

std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

const std::vector<QuilloWord>& quillo_words() {
    static const std::vector<QuilloWord> words = make_words();
    return words;
}

const QuilloWord* find_quillo_word(std::string_view word) {
    const std::string upper = upper_ascii(word);
    for (const QuilloWord& entry : quillo_words())
        if (entry.word == upper) return &entry;
    return nullptr;
}

WordKind word_kind(std::string_view word) {
    const QuilloWord* entry = find_quillo_word(word);
    return entry ? entry->kind : WordKind::none;
}
