// Runs as a programmer reviews them: run-time errors with their source line,
// and timer-driven programs scripted at chosen ticks, the same on every run.
#include "halden/cli/tests/run_fixture.h"

#include <filesystem>

#include "compiler/compile_messages.h"
#include "compiler/line_table.h"
#include "compiler/source_compile.h"
#include "halden/device/keys.h"
#include "interp/interp.h"
#include "platform/byte_file.h"
#include "platform/show_message.h"

namespace {

class TimedRun : public InterpRun {
protected:
    // Compiles as halden --compile does, the line table beside the .bsc.
    std::string compile(const std::string& source) {
        std::string name = m_dir.file("t" + std::to_string(++m_files));
        write_whole_file(name + ".bas", source.data(), source.size());
        MessageSink previous = set_message_sink([](const std::string&) {});
        CompileMessage outcome = compile_source_file(name + ".bas", name + ".bsc");
        set_message_sink(previous);
        EXPECT_EQ(outcome, MSG_SUCCESS);
        return name + ".bsc";
    }
};

// Code past the first 16 KB page: the error lies behind a page-break jump.
std::string long_program(int filler_lines, const std::string& failing) {
    std::string text = "A = 0\nZ = 0\nA$ = \"x\"\n";
    for (int i = 0; i < filler_lines; ++i)
        text += "A = A + 1\n";
    return text + failing + "\nEND\n";
}

TEST_F(TimedRun, RunTimeErrorsNameTheirSourceLine) {
    struct Case {
        std::string source;
        uint8_t end_code;
        int line;
    } cases[] = {
        {long_program(2000, "B = A / Z"), 4, 2004},
        {long_program(1, "B = A / Z"), 4, 5},
        {long_program(1800, "REM a comment\n\nB$ = A$ + \"abcdefghijklmnopqrstuvwxyzabcde\""), 3,
         1806},
        {long_program(1700, "GOSUB S1\nEND\nS1:\nGOSUB S1\nRETURN"), 5, 1707},
    };
    for (const Case& c : cases) {
        std::string bsc = compile(c.source);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(read_whole_file(bsc, bytes));
        RunResult result = run_file(bsc);
        EXPECT_EQ(result.end_code, c.end_code);
        EXPECT_EQ(source_line_of(bsc, result.end_offset), c.line) << c.line;
        if (c.line > 1000) {
            EXPECT_GT(bytes.size(), 0x4000u);
        }
    }
}

TEST_F(TimedRun, AStaleLineTableNamesNoLine) {
    std::string bsc = compile(long_program(10, "B = A / Z"));
    std::string table = line_table_path(bsc);
    std::string kept = table + ".kept";
    std::filesystem::copy_file(table, kept);
    // The same program one line shorter: the old table would name the wrong line.
    std::string other = compile(long_program(9, "B = A / Z"));
    std::filesystem::rename(other, bsc);
    std::filesystem::rename(kept, table);
    RunResult result = run_file(bsc);
    EXPECT_EQ(result.end_code, 4);
    EXPECT_EQ(source_line_of(bsc, result.end_offset), 0);
}

// A snake's head moved by the program timer, turned by the arrow keys.
const char SNAKE[] = "X = 40\n"
                     "D = 1\n"
                     "N = 0\n"
                     "TIMEROPEN(3)\n"
                     "DO\n"
                     "  K = GETKEY()\n"
                     "  IF K = 135 THEN\n"
                     "    X = X + D\n"
                     "    N = N + 1\n"
                     "    LOCATE(1, 1)\n"
                     "    PRINT N; \" \"; X\n"
                     "    PSET(X, 60, 1)\n"
                     "  ELSE IF K = 130 THEN\n"
                     "    D = 1\n"
                     "  ELSE IF K = 131 THEN\n"
                     "    D = -1\n"
                     "  END IF\n"
                     "LOOP\n"
                     "END\n";

TEST_F(TimedRun, TicksScriptTheSameScreenEveryRun) {
    std::string bsc = compile(SNAKE);
    const std::string script = "{TICKS:5}{LEFT}{TICKS:2}{RIGHT}{TICKS:7}{LEFT}{TICKS:1}";
    RunResult first = run_file(bsc, script);
    std::string screen_after_first = screen();
    EXPECT_EQ(first.exit_status, 125); // the script is used up at a key wait
    EXPECT_NE(area(0, 0, 48, 16).find('#'), std::string::npos);
    // 15 ticks: 5 right, 2 left, 7 right, 1 left from 40.
    EXPECT_EQ(area(0, 0, 48, 16), [&] {
        RunResult again = run_file(compile("LOCATE(1, 1)\nPRINT 15; \" \"; 49\nEND\n"));
        return area(0, 0, 48, 16);
    }());
    for (int run = 0; run < 5; ++run) {
        run_file(bsc, script);
        EXPECT_EQ(screen(), screen_after_first) << "run " << run;
    }
}

TEST_F(TimedRun, WaitsPauseTheTypingOnTheClock) {
    // Counts ticks until a key comes; the key comes after a pause of about 300 ms,
    // that is about 15 ticks of 20 ms.
    std::string bsc = compile("N = 0\nTIMEROPEN(4)\nDO\nK = GETKEY()\nIF K = 135 THEN\nN = N + 1\n"
                              "ELSE\nEXIT DO\nEND IF\nLOOP\nXPRINT N\nEND\n");
    RunResult result = run_file(bsc, "{WAIT:300}a");
    ASSERT_EQ(result.exit_status, 0);
    ASSERT_EQ(result.messages.size(), 1u);
    int ticks = std::stoi(result.messages[0]);
    EXPECT_GE(ticks, 10);
    EXPECT_LE(ticks, 40);
}

TEST_F(TimedRun, EachKeyWaitCanBePictured) {
    std::string bsc = compile("PRINT 1\nK = GETKEY()\nPRINT 2\nK = GETKEY()\nEND\n");
    std::vector<std::string> pictures;
    set_key_wait_observer([&] { pictures.push_back(screen()); });
    RunResult result = run_file(bsc, "ab");
    set_key_wait_observer(nullptr);
    EXPECT_EQ(result.exit_status, 0);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0], pictures[1]);
}

} // namespace
