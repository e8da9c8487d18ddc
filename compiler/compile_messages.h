// The compile messages, one list of names and texts, and the one place that shows
// a message.
#pragma once

#include <cstdint>
#include <string>

// The message's name, then its text; the number is its place in the list.
#define QUILLO_COMPILE_MESSAGES(X)                                                                 \
    X(PARSE_ERROR, "解析错误")                                                                     \
    X(TOO_MANY_DIMENSIONS, "数组定义维数太多")                                                     \
    X(CONST_DEFINITION, "常量定义出错")                                                            \
    X(ON_TOO_MANY_LABELS, "on语句选择label过多")                                                   \
    X(GOSUB, "gosub语句出错")                                                                      \
    X(INPUT, "input语句出错")                                                                      \
    X(CONST_WRITTEN, "常量不能被写入")                                                             \
    X(PROC_TOO_MUCH_DATA, "函数中data了太多常量")                                                  \
    X(DATA, "data语句出错")                                                                        \
    X(READ_NOT_ASSIGNABLE, "read对象不能被赋值")                                                   \
    X(PRINT_TOO_MANY, "print太多对象")                                                             \
    X(PRINT, "print语句出错")                                                                      \
    X(NEXT_MISMATCH, "next后面对象于for语句不匹配")                                                \
    X(NEXT_WITHOUT_FOR, "next前面缺少for语句")                                                     \
    X(EXIT_FOR_WITHOUT_FOR, "exit for前面缺少for语句")                                             \
    X(CONDITION_NOT_NUMBER, "判断语句结果应该是数字")                                              \
    X(FOR, "for语句出错")                                                                          \
    X(ON, "on语句出错")                                                                            \
    X(GOSUB_LABEL_NOT_FOUND, "找不到gosub后的label")                                               \
    X(SEPARATOR_NOT_COMMA, "分割符必须是逗号")                                                     \
    X(DO, "do语句出错")                                                                            \
    X(EXIT_DO_WITHOUT_DO, "exit do前缺少do语句")                                                   \
    X(DO_LOOP, "do loop结构出错")                                                                  \
    X(EXIT_IF_WITHOUT_IF, "exit if前没有if")                                                       \
    X(SELECT, "select结构出错")                                                                    \
    X(CASE_CONDITION, "case条件解析错误")                                                          \
    X(SELECT_VARIABLE_MISSING, "select变量不存在")                                                 \
    X(WHILE, "while结构出错")                                                                      \
    X(IF, "if结构出错")                                                                            \
    X(BAD_VARIABLE_NAME, "定义变量名非法")                                                         \
    X(DUPLICATE_VARIABLE, "定义了重复的变量")                                                      \
    X(ARRAY_DEFINITION, "数组定义出错")                                                            \
    X(DUPLICATE_ARRAY, "定义了重复的数组")                                                         \
    X(ZERO_DIMENSION, "数组维数不能为0")                                                           \
    X(FUNCTION, "函数错误")                                                                        \
    X(OUT_OF_MEMORY, "内存分配失败")                                                               \
    X(BAD_FUNCTION_NAME, "函数名非法")                                                             \
    X(FUNCTION_IS_BUILTIN, "函数名于库函数同名")                                                   \
    X(DUPLICATE_FUNCTION, "定义了重复的函数")                                                      \
    X(NESTED_FUNCTION, "嵌套定义了函数")                                                           \
    X(DEFINITION_UNLIKE_DECLARATION, "函数定义与声明不一致")                                       \
    X(ALREADY_DECLARED, "该函数已经被声明")                                                        \
    X(DECLARATION, "函数声明出错")                                                                 \
    X(TOO_MANY_PARAMETERS, "函数定义了太多参数")                                                   \
    X(TOO_DEEPLY_NESTED, "循环等嵌套语句太多")                                                     \
    X(TOO_MANY_DECLARATIONS, "函数声明个数过多")                                                   \
    X(TOO_MANY_CONSTANTS, "定义了太多常量")                                                        \
    X(CANNOT_OPEN_SOURCE, "不能代开basic源文件")                                                   \
    X(CHOOSE_DESTINATION, "请选择存储中间代码路径")                                                \
    X(FUNCTION_SETUP, "函数初始化出错")                                                            \
    X(END_MISSING, "源文件中缺少end语句")                                                          \
    X(UNMATCHED_BLOCK, "源程序中有对象不匹配")                                                     \
    X(UNDEFINED_FUNCTION, "使用的函数没有定义")                                                    \
    X(CODE_TOO_LARGE, "中间代码太大")                                                              \
    X(READ_DATA_MISMATCH, "read/data不匹配")                                                       \
    X(CONST_ARRAY_BOUNDS, "数组常量越界!")                                                         \
    X(TOO_MANY_PROCEDURES, "定义了太多函数和sub")                                                  \
    X(TOO_MANY_GLOBALS, "定义了太多全局变量")                                                      \
    X(TOO_MANY_GLOBAL_ARRAYS, "定义了太多全局数组")                                                \
    X(TOO_MANY_LABELS, "定义了太多label!")                                                         \
    X(TOO_MANY_LOCALS, "定义了太多局部变量或数组")                                                 \
    X(CALL_HAS_RESULT, "应该执行一个不返回值的对象")                                               \
    X(PROGRAM_TOO_LARGE, "编译错误,basic程序使用太多内存")                                         \
    X(SUCCESS, "编译成功!")                                                                        \
    X(CONSTANT_TOO_LARGE, "常量定义太大")                                                          \
    X(PICTURE_TOO_LARGE, "图片过大")

// The same list gives each entry MSG_ plus its name, numbered in list order from MSG_PARSE_ERROR
// at 0. Each value therefore indexes g_compileMessages and g_compileMessageNames.
// COMPILE_MESSAGE_COUNT comes right after the last entry, so it equals the number of entries. The
// uint16_t base keeps a message in two bytes.
enum CompileMessage : uint16_t {
#define QUILLO_MESSAGE_ENUM(name, text) MSG_##name,
    QUILLO_COMPILE_MESSAGES(QUILLO_MESSAGE_ENUM)
#undef QUILLO_MESSAGE_ENUM
        COMPILE_MESSAGE_COUNT
};
// Fails the build when entries are added or removed, or when entries before SUCCESS are reordered,
// so that the count of 66 or SUCCESS's index of 63 would change.
static_assert(COMPILE_MESSAGE_COUNT == 66 && MSG_SUCCESS == 63);

// Sized by COMPILE_MESSAGE_COUNT, so this table and the enum cannot differ in length.
extern const char* const g_compileMessages[COMPILE_MESSAGE_COUNT];
// The message's name without MSG_, for the tests' expectations.
extern const char* const g_compileMessageNames[COMPILE_MESSAGE_COUNT];
// Message of the failing statement; MSG_PARSE_ERROR when the handler left none.
extern CompileMessage g_errorCode;

// "第N行:" and the text; the text alone for line 0.
std::string with_line(int line, const std::string& text);
// Shows the message, prefixed with its line unless the line is 0.
void report_message(CompileMessage message, int line);
// The message report_message showed last since clear_last_reported, which
// leaves MSG_PARSE_ERROR.
CompileMessage last_reported_message();
// The line report_message showed it with, 0 for none.
int last_reported_line();
void clear_last_reported();
