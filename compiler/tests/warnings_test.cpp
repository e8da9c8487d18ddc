// Warnings about programs that compile but rarely mean what they say, and the
// line table that names the source line of a run-time error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compiler/line_table.h"
#include "compiler/program_warnings.h"
#include "compiler/source_compile.h"
#include "compiler/tests/compile_fixture.h"
#include "platform/byte_file.h"
#include "platform/show_message.h"

namespace {

// Every warning as a "line:text" row, or empty when there are none, so whole lists can be compared
// and printed on failure.
std::string listed(const std::string& source) {
    std::string text;
    for (const ProgramWarning& w : find_program_warnings(source))
        text += std::to_string(w.line) + ":" + w.text + "\n";
    return text;
}

// The first warning's line and the start of its text, or "" for none.
std::string first(const std::string& source, size_t prefix) {
    std::vector<ProgramWarning> warnings = find_program_warnings(source);
    if (warnings.empty()) return "";
    return std::to_string(warnings[0].line) + ":" + warnings[0].text.substr(0, prefix);
}

// Builds a chain of depth nested GOSUBs: the main line calls R1, each Ri calls Ri+1, and the last
// only returns. So depth 3 gives GOSUB R1 → R2 → R3.
std::string gosub_chain(int depth) {
    std::string text = "GOSUB R1\nEND\n";
    for (int i = 1; i <= depth; ++i) {
        text += "R" + std::to_string(i) + ":\n";
        if (i < depth) text += "GOSUB R" + std::to_string(i + 1) + "\n";
        text += "RETURN\n";
    }
    return text;
}

// Only the first warning of each source is checked, and only as many of its bytes as the expected
// text spells out.
TEST(ProgramWarnings, EachConstructWithItsLine) {
    struct Case {
        std::string source;
        std::string expected; // line, ':' and the warning's first bytes
    } cases[] = {
        {"A$ = \"x\"\nIF A$ = \"q\" THEN PRINT 1\nEND\n",
         "2:IF 条件里的引号文字会被转成大写：\"q\" 比较的是 \"Q\""},
        {"A$ = \"x\"\nIF A$ = \"Q\" THEN\nELSE IF A$ = \"Yes\" THEN\nEND IF\nEND\n",
         "3:ELSE IF 条件里的引号文字会被转成大写：\"Yes\" 比较的是 \"YES\""},
        {"A = 1\nIF A THEN PRINT \"hi\" ELSE PRINT \"no\"\nEND\n",
         "2:单行 IF 在 ELSE 前面的引号文字会被转成大写：\"hi\" 成了 \"HI\""},
        {"P = 25\nSELECT CASE P \\ 10\nCASE 2\nEND SELECT\nEND\n",
         "2:SELECT CASE 只按变量 P 选择，后面的 \\ 10 不起作用"},
        {"P = 1\nDO\nSELECT CASE P\nCASE 1\nEXIT DO\nEND SELECT\nLOOP\nEND\n",
         "5:EXIT DO 跳出了 CASE 分支"},
        {"P = 1\nFOR I = 1 TO 3\nSELECT CASE P\nCASE 1\nIF I = 2 THEN EXIT FOR\nEND SELECT\nNEXT "
         "I\nEND\n",
         "5:EXIT FOR 跳出了 CASE 分支"},
        {"P = 1\nSELECT CASE P\nCASE 1\nGOTO OUT\nEND SELECT\nOUT:\nEND\n",
         "4:GOTO OUT 跳出了 CASE 分支"},
        {"GOSUB MENU\nEND\nMENU:\nK = 1\nSELECT CASE K\nCASE 1\nRETURN\nEND SELECT\nRETURN\n",
         "7:RETURN 跳出了 CASE 分支"},
        {"GOSUB MENU\nEND\nMENU:\nK = 1\nSELECT CASE K\nCASE 1\nIF K THEN RETURN\nEND SELECT\n"
         "RETURN\n",
         "7:RETURN 跳出了 CASE 分支"},
        {"B$ = \"abcdefghijklmnop\" + \"abcdefghijklmnop\"\nEND\n",
         "1:字符串连接的已知长度已有 32 字节，超过 31 字节"},
        {"CONST T$ = \"twenty characters...\"\nPRINT T$ + \"and twelve..\"\nEND\n",
         "2:字符串连接的已知长度已有 32 字节"},
        {gosub_chain(6),
         "1:调用链 GOSUB R1 → GOSUB R2 → GOSUB R3 → GOSUB R4 → GOSUB R5 → GOSUB R6"},
        {"DECLARE SUB P()\nDECLARE SUB Q()\nGOSUB A\nEND\nA:\nP()\nRETURN\n"
         "SUB P()\nQ()\nEND SUB\nSUB Q()\nGOSUB B\nEND SUB\nB:\nGOSUB C\nRETURN\nC:\nGOSUB "
         "D\nRETURN\nD:\nRETURN\n",
         "3:调用链 GOSUB A → P() → Q() → GOSUB B → GOSUB C → GOSUB D"},
        {"DECLARE SUB P(N)\nP(3)\nEND\nSUB P(N)\nIF N > 0 THEN P(N - 1)\nEND SUB\n",
         "5:P() 形成递归"},
        {"10 GOSUB 20\nEND\n20 GOSUB 10\nRETURN\n", "1:GOSUB 20 形成递归"},
    };
    // The prefix length is the count of expected bytes after the first ASCII colon: for "5:P()
    // 形成递归" find gives 1, so it is size minus 2. The full-width colons inside the texts are other
    // bytes and don't match ':'.
    for (const Case& c : cases)
        EXPECT_EQ(first(c.source, c.expected.size() - c.expected.find(':') - 1), c.expected)
            << c.source << listed(c.source);
}

// A line of more than 512 bytes is two lines to the compiler, its rest the next
// one; a warning names the line as the compiler's messages do.
// What a learner's program does without saying so: a procedure that assigns to
// its parameters (copied back to the caller's variable), a FOR whose last step
// wraps past 32767 or -32768, an EXIT IF with nothing left to skip, and a PRINT
// whose ';' does not keep INPUT on its row. Each case lists every warning.
TEST(ProgramWarnings, LearnerTrapsWithTheirLines) {
    const std::string copy_back = "：调用者传入变量时，返回后那个变量也会变成这个值\n";
    struct Case {
        std::string source;
        std::string expected; // every warning, "line:text\n"
    } cases[] = {
        {"DECLARE FUNCTION F(A, B)\nX = 1\nY = F(X, 2)\nEND\nFUNCTION F(A, B)\nA = A + 1\n"
         "LET A = 3\nF = A + B\nEND FUNCTION\n",
         "6:FUNCTION F 给参数 A 赋值" + copy_back},
        {"DECLARE SUB S(N, T$)\nS(1, \"A\")\nEND\nSUB S(N, T$)\nIF N > 0 THEN INC N\n"
         "INPUT T$\nEND SUB\n",
         "5:SUB S 给参数 N 赋值" + copy_back + "6:SUB S 给参数 T$ 赋值" + copy_back},
        {"DECLARE SUB S(N)\nS(1)\nEND\nSUB S(N)\nFOR N = 1 TO 3\nNEXT N\nEND SUB\n",
         "5:SUB S 给参数 N 赋值" + copy_back},
        {"FOR I = 1 TO 32767\nNEXT I\nEND\n",
         "1:FOR I 到 32767、步长 1：计数器最后一步会越过 32767 变成负数，循环不会结束\n"},
        {"FOR I = 2 TO 32767 STEP 2\nNEXT I\nEND\n",
         "1:FOR I 到 32767、步长 2：计数器最后一步会越过 32767 变成负数，循环不会结束\n"},
        {"A = 5\nFOR I = A TO 32000 STEP 1000\nNEXT I\nEND\n",
         "2:FOR I 到 32000、步长 1000：计数器最后一步会越过 32767 变成负数，循环不会结束\n"},
        {"FOR J = 10 TO -32768 STEP -2\nNEXT J\nEND\n",
         "1:FOR J 到 -32768、步长 -2：计数器最后一步会越过 -32768 变成正数，循环不会结束\n"},
        {"A = 1\nIF A THEN\nPRINT 1\nEXIT IF\nEND IF\nIF A THEN\nEXIT IF\nELSE\nPRINT 2\n"
         "END IF\nEND\n",
         "4:EXIT IF 是它所在分支的最后一句，什么也不做：分支结束时本来就跳到 END IF 后面\n"
         "7:EXIT IF 是它所在分支的最后一句，什么也不做：分支结束时本来就跳到 END IF 后面\n"},
        {"PRINT \"NAME=\";\nINPUT N$\nEND\n",
         "1:PRINT 末尾的 ; 不起作用：PRINT 之后总是换行，接着的 INPUT 仍在新的一行输入\n"},
        // What they leave alone.
        {"DECLARE SUB S(N)\nS(1)\nEND\nSUB S(N)\nM = N + 1\nIF M = N THEN PRINT N\n"
         "END SUB\nN = 3\nEND\n",
         ""},
        {"FOR I = 1 TO 32000 STEP 1000\nNEXT I\nFOR J = 10 TO -32767 STEP -2\nNEXT J\n"
         "FOR K = 32767 TO 1\nNEXT K\nFOR L = 1 TO 32766\nNEXT L\nEND\n",
         ""},
        {"A = 1\nIF A THEN\nEXIT IF\nPRINT 1\nEND IF\nPRINT \"A\";\nPRINT 2\nEND\n", ""},
    };
    // FOR traced: 1 TO 32767 wraps on 32767+1, and 2 TO 32767 STEP 2 never hits 32767, so it wraps
    // at 32766+2. 1 TO 32000 STEP 1000 ends after 31001, since 32001 fits. With the variable start
    // A, 32000+1000 passes 32767 and it warns. Downward, 10 TO -32767 STEP -2 ends on -32768,
    // which fits, while from -32768 the next step wraps.
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.source), c.expected) << c.source;
}

TEST(ProgramWarnings, LinesCountAsTheCompilerCountsThem) {
    const std::string full = std::string(509, ' ') + "CLS";
    for (const std::string& rest : {std::string(), std::string("REM the rest")}) {
        const std::string first_line = full + rest + "\n";
        const std::string line = rest.empty() ? "3" : "4";
        EXPECT_EQ(first(first_line + "A$ = \"x\"\nIF A$ = \"q\" THEN PRINT 1\nEND\n", 3),
                  line + ":IF ");
        // QUIT stands where the IF was and fails to parse, so the compiler's line for the same
        // spot must equal the warning's.
        EXPECT_EQ(compile_source(first_line + "A$ = \"x\"\nQUIT = 1\nEND\n").message,
                  "第" + line + "行:解析错误");
    }
}

TEST(ProgramWarnings, CleanProgramsDrawNone) {
    // 16 + 15 bytes join to 31 and pass. A$'s length is not known, so only the 30-byte literal
    // counts. Five nested GOSUBs pass where six warn, and text after REM or ' is not read as code.
    const std::string clean[] = {
        "A$ = \"x\"\nIF A$ = \"Q\" THEN PRINT \"lower case is fine here\"\nEND\n",
        "A$ = \"abc\" 'a \"quoted\" comment\nIF A$ = \"ABC\" THEN PRINT A$ + \"def\"\nEND\n",
        "P = 25\nQ = P \\ 10\nSELECT CASE Q\nCASE 2\nPRINT \"two\"\nEND SELECT\nEND\n",
        "P = 1\nDO\nSELECT CASE P\nCASE 1\nP = 2\nEND SELECT\nIF P = 2 THEN EXIT DO\nLOOP\nEND\n",
        "P = 1\nSELECT CASE P\nCASE 1\nDO\nEXIT DO\nLOOP\nEND SELECT\nEND\n",
        "P = 1\nSELECT CASE P\nCASE 1\nGOTO HERE\nHERE:\nEND SELECT\nEND\n",
        "B$ = \"abcdefghijklmnop\" + \"abcdefghijklmno\"\nEND\n",
        "A$ = \"x\"\nB$ = A$ + A$ + A$ + \"abcdefghijklmnopqrstuvwxyzabcd\"\nEND\n",
        gosub_chain(5),
        "REM IF A$ = \"q\" THEN\nEND\n",
    };
    for (const std::string& source : clean)
        EXPECT_EQ(listed(source), "") << source;
    // Every .bas in QUILLO_EXAMPLES_DIR must draw no warning; each warning found is its own
    // failure, naming the file and line.
    for (const auto& entry : std::filesystem::directory_iterator(QUILLO_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".bas") continue;
        std::vector<ProgramWarning> warnings;
        ASSERT_TRUE(find_file_warnings(entry.path().string(), warnings));
        for (const ProgramWarning& w : warnings)
            ADD_FAILURE() << entry.path() << " line " << w.line << ": " << w.text;
    }
}

TEST(LineTable, BelongsOnlyToItsOwnBsc) {
    TempDir dir;
    const std::string bsc = dir.file("p.bsc");
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    LineTable table;
    table.bsc_size = sizeof bytes;
    // Size and checksum tie the table to these exact bytes, and a load compares them with the
    // bytes it is given.
    table.bsc_checksum = bsc_checksum(bytes, sizeof bytes);
    // Marks pair a code offset with a line, and a lookup gives the line of the last mark at or
    // before the offset. Traced: offsets 0-1 give 0, 2-4 give 1, 5-7 give 4 (the later of the two
    // marks at 5), 8-9 give 7, and 10, the size, gives 0.
    table.marks = {{2, 1}, {5, 3}, {5, 4}, {8, 7}};
    const std::string text = line_table_text(table);
    write_whole_file(line_table_path(bsc), text.data(), text.size());

    LineTable loaded;
    ASSERT_TRUE(load_line_table(bsc, bytes, sizeof bytes, loaded));
    const int expected[] = {0, 0, 1, 1, 1, 4, 4, 4, 7, 7};
    for (uint32_t offset = 0; offset < sizeof bytes; ++offset)
        EXPECT_EQ(line_of_offset(loaded, offset), expected[offset]) << offset;
    EXPECT_EQ(line_of_offset(loaded, 10), 0);

    // Other bytes of the same size, or another size: the table is stale.
    uint8_t changed[sizeof bytes];
    std::copy(std::begin(bytes), std::end(bytes), changed);
    changed[9] = 11;
    // Only the last byte differs and the size is the same, so the checksum alone refuses it.
    EXPECT_FALSE(load_line_table(bsc, changed, sizeof changed, loaded));
    EXPECT_FALSE(load_line_table(bsc, bytes, sizeof bytes - 1, loaded));

    // The rules these rows break: a known version; for version 2, a source row with its path after
    // one space and before any mark; a numeric size; offsets rising, unique and below the size;
    // lines from 1 to 65535.
    const char* malformed[] = {
        "",
        "quillo-lines 3\nbsc 10 0\n",
        "quillo-lines 2\nbsc 10 0\n",                // no source row
        "quillo-lines 2\nbsc 10 0\nsource 4 0\n",    // a source without its path
        "quillo-lines 2\nbsc 10 0\nsource 4 0x/a\n", // no space before the path
        "quillo-lines 2\nbsc 10 0\n2 1\nsource 4 0 /a\n",
        "quillo-lines 1\nbsc ten 0\n",
        "quillo-lines 1\nbsc 10 0\n5 1\n2 2\n", // offsets not rising
        "quillo-lines 1\nbsc 10 0\n5 1\n5 2\n", // one offset twice
        "quillo-lines 1\nbsc 10 0\n10 1\n",     // offset past the file
        "quillo-lines 1\nbsc 10 0\n2 0\n",      // line 0
        "quillo-lines 1\nbsc 10 0\n2 70000\n",  // line past 16 bits
        "quillo-lines 1\nbsc 10 0\n2 1 junk\n",
    };
    for (const char* m : malformed)
        EXPECT_FALSE(parse_line_table(m, loaded)) << m;
}

TEST(LineTable, NamesItsSourceAndStillReadsTablesWithout) {
    LineTable table;
    table.bsc_size = 10;
    table.bsc_checksum = 0xABCDEF;
    table.source_path = "/home/用户/my games/guess.bas";
    table.source_size = 1234;
    table.source_checksum = 0x1234;
    table.marks = {{2, 1}, {5, 3}};
    LineTable loaded;
    ASSERT_TRUE(parse_line_table(line_table_text(table), loaded));
    EXPECT_EQ(loaded.source_path, table.source_path);
    EXPECT_EQ(loaded.source_size, 1234u);
    EXPECT_EQ(loaded.source_checksum, 0x1234u);
    EXPECT_EQ(line_of_offset(loaded, 6), 3);

    // A table written before sources were recorded still names lines.
    ASSERT_TRUE(parse_line_table("quillo-lines 1\nbsc 10 00abcdef\n2 1\n5 3\n", loaded));
    EXPECT_EQ(loaded.source_path, "");
    EXPECT_EQ(line_of_offset(loaded, 6), 3);

    // A path its row cannot hold leaves the table without a source.
    table.source_path = "/tmp/a\nquillo";
    ASSERT_TRUE(parse_line_table(line_table_text(table), loaded));
    EXPECT_EQ(loaded.source_path, "");
    EXPECT_EQ(line_of_offset(loaded, 6), 3);
}

// Compiles a file with its messages discarded, then puts the earlier sink back; the result is the
// message code, not its text.
CompileMessage compile_quietly(const std::string& source, const std::string& bsc) {
    MessageSink previous = set_message_sink([](const std::string&) {});
    CompileMessage outcome = compile_source_file(source, bsc);
    set_message_sink(previous);
    return outcome;
}

// What F5 asks before it runs a .bsc without compiling.
TEST(LineTable, TellsWhichSourceTheBscWasMadeFrom) {
    TempDir dir;
    const std::string guess = dir.file("guess.bas");
    const std::string shapes = dir.file("shapes.bas");
    const std::string bsc = dir.file("guess.bsc");
    const std::string program = "CLS\nPRINT 1\nEND\n";
    write_whole_file(guess, program.data(), program.size());
    write_whole_file(shapes, program.data(), program.size());
    ASSERT_EQ(compile_quietly(guess, bsc), MSG_SUCCESS);

    // The recorded path is compared after resolving it, so a ./ in the path, or a relative name
    // from the .bsc's directory, still matches.
    EXPECT_TRUE(bsc_made_from(bsc, guess));
    EXPECT_TRUE(bsc_made_from(bsc, dir.path() + "/./guess.bas"));
    {
        // ScopedChdir puts the working directory back at the block's end, so later paths are not
        // read relative to dir.
        ScopedChdir here(dir.path());
        EXPECT_TRUE(bsc_made_from(bsc, "guess.bas"));
    }
    // The same text in another file is another program.
    EXPECT_FALSE(bsc_made_from(bsc, shapes));
    EXPECT_FALSE(bsc_made_from(bsc, ""));
    EXPECT_FALSE(bsc_made_from(dir.file("missing.bsc"), guess));

    // The source changed, even with its size and time kept.
    const std::string changed = "CLS\nPRINT 2\nEND\n";
    write_whole_file(guess, changed.data(), changed.size());
    // PRINT 1 and PRINT 2 have the same length, so a size check alone would pass; the content
    // decides.
    EXPECT_FALSE(bsc_made_from(bsc, guess));
    write_whole_file(guess, program.data(), program.size());
    // The file was written twice more, yet restoring the text makes it current again: the check
    // follows the content, not when the file was written.
    EXPECT_TRUE(bsc_made_from(bsc, guess));

    // A table of the old version names no source: never current.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_whole_file(line_table_path(bsc), bytes));
    LineTable table;
    ASSERT_TRUE(parse_line_table(std::string(bytes.begin(), bytes.end()), table));
    // Clearing the path makes line_table_text write the version-1 form, as the next assertion
    // checks; without a recorded source, no .bsc counts as made from any file.
    table.source_path.clear();
    const std::string old = line_table_text(table);
    ASSERT_EQ(old.rfind("quillo-lines 1\n", 0), 0u);
    write_whole_file(line_table_path(bsc), old.data(), old.size());
    EXPECT_FALSE(bsc_made_from(bsc, guess));
}

} // namespace
