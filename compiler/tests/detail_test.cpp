// The detail line beside a refused compile's message: what it names for the
// mistakes programmers make most, and that a good compile has none.
#include "compiler/tests/compile_fixture.h"

#include <string>

#include "compiler/compile_detail.h"

namespace {

// One whole program, the message it must show and the detail beside it; an empty detail goes with
// a successful compile.
struct Case {
    std::string source;
    const char* message;
    const char* detail;
};

// Count copies of the line, each ended by a newline, so many("X = 1", 2) is "X = 1\nX = 1\n".
std::string many(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

// One FOR … NEXT per line, each with its own variable I0, I1, …, so line n opens loop n and no
// loop nests in another.
std::string separate_loops(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "FOR I" + std::to_string(i) + " = 1 TO 2 : NEXT I" + std::to_string(i) + "\n";
    return text;
}

// Each case is compiled whole through compile_source, and last_compile_detail is read right after
// it, so the detail must belong to that compile alone.
TEST(CompileDetail, NamesTheCauseBesideTheMessage) {
    // In the first memory case, counting 32 bytes per string element and 2 per number as add_array
    // does, A$(280) takes 281 × 32 = 8992 bytes and B(200) takes 201 × 2 = 402, which is 9394 in
    // all. The last case puts a larger string array inside a SUB and must still compile with no
    // detail.
    const Case cases[] = {
        {"QUIT = 0\nEND\n", "第1行:解析错误", "QUIT 是保留字，不能用作变量名"},
        {"STEP = 1\nEND\n", "第1行:解析错误", "STEP 是保留字，不能用作变量名"},
        {"DIM A(3)\nINC A(1)\nEND\n", "第2行:解析错误", "INC 只能用于简单变量，不能用于数组元素"},
        {"A$ = \"x\"\nDEC A$\nEND\n", "第2行:解析错误", "DEC 只能用于数值变量，A$ 是字符串"},
        {"PRINT 1\n' note\nEND\n", "第2行:解析错误",
         "撇号 ' 开头的注释不能单独成行，只能跟在语句后面；整行注释请写 REM"},
        {"DIM A(10, 20)\nEND\n", "第1行:数组定义出错",
         "数组界限要紧跟在括号或逗号后面，不能有空格：写成 (10,20)"},
        {"DIM A(0)\nEND\n", "第1行:数组维数不能为0", "数组界限不能是 0，也不能空着"},
        {"CALL P(1)\nEND\n", "第1行:解析错误", "CALL 是保留字；调用 SUB 直接写 名字(参数)"},
        {"ELSEIF 1 THEN\nEND\n", "第1行:解析错误", "ELSEIF 要分开写成 ELSE IF"},
        {"ENDIF\nEND\n", "第1行:解析错误", "ENDIF 要分开写成 END IF"},
        {"START: PRINT 1\nEND\n", "第1行:解析错误", "标签 START: 要单独占一行，后面不能再写语句"},
        {"PRNT 1\nEND\n", "第1行:解析错误", "PRNT 不是语句，也不是赋值（赋值要写 PRNT = 值）"},
        {"A = 1 : : B = 2\nEND\n", "第1行:解析错误", "冒号前后没有语句"},
        {"PRINT 1\nEND SUB\nEND\n", "第2行:解析错误", "END SUB 前面没有未结束的 SUB"},
        {"B = A + 1\nEND\n", "第1行:解析错误",
         "A 还没有定义：变量要先赋值或用 DIM 定义，再在表达式里使用"},
        {"PRINT X\nEND\n", "第1行:print语句出错",
         "X 还没有定义：变量要先赋值或用 DIM 定义，再在表达式里使用"},
        {"A = \"text\"\nEND\n", "第1行:解析错误",
         "A 是数值变量，不能赋给它文字；文字变量名要以 $ 结尾"},
        {"LET A$ = 5\nEND\n", "第1行:解析错误", "A$ 是文字变量，不能赋给它数值"},
        {"PRINT \"a\" \"b\"\nEND\n", "第1行:print语句出错",
         "PRINT 的各项之间只能用分号 ; 分开，每项是一个数值或文字表达式，最多 10 项"},
        {"A = 1\nIF A = 1\nEND IF\nEND\n", "第2行:if结构出错", "IF 的条件后面缺少 THEN"},
        {"X = FOO(3)\nEND\n", "第1行:解析错误", "FOO 既不是数组，也不是函数"},
        {"X = 1\nPSET(X, 60)\nEND\n", "第2行:函数错误", "PSET 要 3 个参数，这里有 2 个"},
        {"A$ = CHR$(65, 2)\nEND\n", "第1行:解析错误", "CHR$ 要 1 个参数，这里有 2 个"},
        {"GETKEY()\nEND\n", "第1行:函数错误", "GETKEY 有返回值，要写成 变量 = GETKEY(…)"},
        {"A = PSET(1, 2, 3)\nEND\n", "第1行:解析错误", "PSET 没有返回值，不能用在表达式里"},
        {"A = 1\nIF A = 1 THEN QUIT = 2\nEND\n", "第2行:if结构出错",
         "QUIT = 2：QUIT 是保留字，不能用作变量名"},
        {"FOR I = 1 TO 3\nPRINT I\nEND\n", "源程序中有对象不匹配", "第1行的 FOR 缺少对应的 NEXT"},
        {"N = 1\nDO\nIF N THEN\nEND IF\nEND\n", "源程序中有对象不匹配",
         "第2行的 DO 缺少对应的 LOOP"},
        // The first line's last bytes, past 512, are the compiler's line 2.
        {std::string(509, ' ') + "CLS" + "REM rest\nN = 1\nDO\nIF N THEN\nEND IF\nEND\n",
         "源程序中有对象不匹配", "第4行的 DO 缺少对应的 LOOP"},
        {"DECLARE SUB P()\nP()\nEND\n", "第2行:使用的函数没有定义", "P 只有声明或调用，没有定义"},
        {"GOTO LATER\nEND\n", "第1行:使用的函数没有定义", "标签 LATER 没有定义"},
        {"END\n\nGOSUB 30\n", "第3行:使用的函数没有定义", "标签 30 没有定义"},
        // FOR keeps its temporary to the end of the program: 524 loops
        // one after another hold 524.
        {separate_loops(530) + "END\n", "第524行:循环等嵌套语句太多",
         "主程序的临时变量达到 524 个，上限 523；每个 FOR 的临时变量要到主程序或过程结束才释放，"
         "可把循环放进 SUB"},
        {"DIM A$(280)\nDIM B(200)\nEND\n", "编译错误,basic程序使用太多内存",
         "变量区已用 9394 字节，上限 9216；第2行越过了上限"},
        {"DIM A$(200)\nDIM B$(100)\nDIM C(1)\nEND\n", "编译错误,basic程序使用太多内存",
         "变量区已用 9668 字节，上限 9216；第2行越过了上限"},
        {"DECLARE SUB P()\nSUB P()\nDIM A$(300)\nEND SUB\n" + many("X = 1", 1) + "END\n",
         "编译成功!", ""},
    };
    // A success must leave the detail empty, so no detail from an earlier failing case may linger.
    // Only the first 80 characters of a source are shown, because some sources are generated and
    // long.
    for (const Case& c : cases) {
        CompileOutcome out = compile_source(c.source);
        EXPECT_EQ(out.message, c.message) << c.source.substr(0, 80);
        EXPECT_EQ(last_compile_detail(), c.detail) << c.source.substr(0, 80);
    }
}

// Messages whose detail used to mislead: the rule behind an EXIT, a SELECT CASE
// selector, a built-in routine named without its parentheses.
TEST(CompileDetail, SaysTheRuleBehindExitsSelectorsAndBuiltins) {
    // Shared by two sources: an EXIT DO in a single-line IF and one in a block IF, both inside DO
    // WHILE. They fail with different messages but must give this same detail.
    const std::string exit_do_while =
        "EXIT DO 只能跳出不带条件的 DO … LOOP，不能跳出 DO WHILE 循环：改写成 DO … LOOP，"
        "在循环里用 IF 条件 THEN EXIT DO 结束它";
    // Beside several refusals stands the form their detail recommends, such as EXIT IF alone in a
    // block IF or EXIT DO in a plain DO … LOOP, which must compile with no detail.
    const Case cases[] = {
        {"R = 4\nC = 1\nIF R > 3 OR C > 5 THEN EXIT IF\nEND\n", "第3行:if结构出错",
         "单行 IF 里不能写 EXIT IF（其中的 IF 会被当作又一个 IF 的开头）：EXIT IF "
         "只能写在块 IF 里，THEN 后换行，EXIT IF 单独占一行"},
        {"R = 4\nIF R > 3 THEN\nEXIT IF\nEND IF\nEND\n", "编译成功!", ""},
        {"I = 0\nDO WHILE I < 5\nI = I + 1\nIF I = 3 THEN EXIT DO\nLOOP\nEND\n", "第4行:if结构出错",
         exit_do_while.c_str()},
        {"I = 0\nDO WHILE I < 5\nI = I + 1\nIF I = 3 THEN\nEXIT DO\nEND IF\nLOOP\nEND\n",
         "第5行:exit do前缺少do语句", exit_do_while.c_str()},
        {"I = 0\nDO UNTIL I > 5\nEXIT DO\nLOOP\nEND\n", "第3行:exit do前缺少do语句",
         "EXIT DO 只能跳出不带条件的 DO … LOOP，不能跳出 DO UNTIL 循环：改写成 DO … LOOP，"
         "在循环里用 IF 条件 THEN EXIT DO 结束它"},
        {"EXIT DO\nEND\n", "第1行:exit do前缺少do语句", "EXIT DO 外面没有 DO … LOOP 循环"},
        {"I = 0\nDO\nI = I + 1\nIF I = 3 THEN EXIT DO\nLOOP WHILE I < 5\nEND\n", "第5行:do语句出错",
         "DO … LOOP WHILE/UNTIL 里不能用 EXIT DO：EXIT DO 只能跳出不带条件的 DO … LOOP"},
        {"I = 0\nDO\nI = I + 1\nIF I = 3 THEN EXIT DO\nLOOP\nEND\n", "编译成功!", ""},
        {"DO UNTIL 1\nLOOP WHILE 1\nEND\n", "第2行:do语句出错",
         "DO WHILE 和 DO UNTIL 只能用 LOOP 结束，条件不能两头都写"},
        {"EXIT LOOP\nEND\n", "第1行:解析错误", "EXIT 后面只能跟 DO、FOR 或 IF"},
        {"OP$ = \"+\"\nSELECT CASE OP$\nCASE 1\nEND SELECT\nEND\n", "第2行:select变量不存在",
         "SELECT CASE 后面要写数值变量，OP$ 是文字；文字不能用 SELECT CASE 比较，请用 IF … ELSE "
         "IF"},
        {"SELECT CASE\nEND\n", "第1行:select变量不存在", "SELECT CASE 后面缺少要比较的数值变量"},
        {"X = GETKEY\nEND\n", "第1行:解析错误", "GETKEY 是内部函数，要写成 GETKEY()"},
        {"X = 1 + ABS\nEND\n", "第1行:解析错误", "ABS 是内部函数，要写成 ABS(…)"},
        {"A$ = CHR$\nEND\n", "第1行:解析错误", "CHR$ 是内部函数，要写成 CHR$(…)"},
    };
    // These sources are short, so the whole of each is shown when a case fails.
    for (const Case& c : cases) {
        CompileOutcome out = compile_source(c.source);
        EXPECT_EQ(out.message, c.message) << c.source;
        EXPECT_EQ(last_compile_detail(), c.detail) << c.source;
    }
}

} // namespace
