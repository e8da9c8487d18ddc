#include "ventra/build_pipeline.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/window_bus.h"
#include "ventra/error_file.h"
#include "ventra/running_simulator.h"
#include "ventra/tests/build_fixture.h"

using namespace build_fixture;

namespace {
// Plays the dialog: the controls are a second set of fields.
class RecordingView : public BuildView {
public:
    void read_controls(BuildFields& fields) override { fields = controls; }
    void show_fields(const BuildFields& fields) override {
        controls = fields;
        ++fields_shown;
    }
    void show_message(const std::string& text) override { controls.message_text = text; }
    void set_build_button_text(const std::string& text) override { button = text; }
    void waiting() override { ++waits; }

    BuildFields controls;
    std::string button;
    int fields_shown = 0;
    int waits = 0;
};

std::string current_directory() {
    return std::filesystem::current_path().string();
}
} // namespace

class BuildPipelineTest : public ::testing::Test {
protected:
    BuildPipelineTest() : m_back(std::filesystem::current_path()), pipeline(tools.program, &view) {
        pipeline.temp_directory = tools.temp;
        source = tools.sources + "b.bas";
        write_file(source, "CLS\r\n");
        view.controls.source_path = source;
    }
    ~BuildPipelineTest() override { std::filesystem::current_path(m_back); }

    std::filesystem::path m_back;
    StandInTools tools;
    RecordingView view;
    BuildPipeline pipeline;
    std::string source;
};

TEST_F(BuildPipelineTest, EachModelBuildsItsCommandLines) {
    struct Case {
        int model;
        bool optimise;
        const char* target;
        const char* compiler; // arguments after the tool, the source path as "S"
        const char* linker;   // the same, the object file as "O"
        const char* linker_text;
        const char* button;
    };
    const Case cases[] = {
        {3, false, "game", "S", "-ck O game.bin", "tool/Mordo.exe -ck O game.bin", "生成 game"},
        {1, true, "demo.bin", "-r -opt S", "-r O demo.bin", "tool/Mordo.exe -r O demo.bin",
         "生成 demo.bin"},
        {2, false, "", "S", "O test.bin", "tool/Mordo.exe O test.bin", "生成 test.bin"},
        {0, true, "x", "-opt S", "O x.bin", "tool/Mordo.exe O x.bin", "编译并执行"},
    };
    auto expand = [&](std::string text) {
        std::string out;
        for (char c : text)
            out += c == 'S' ? source : c == 'O' ? tools.sources + "b.obj" : std::string(1, c);
        return out;
    };
    auto lines = [&](const std::string& words) {
        std::string out = tools.sources.substr(0, tools.sources.size() - 1) + "\n";
        std::istringstream in(expand(words));
        for (std::string word; in >> word;)
            out += word + "\n";
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::filesystem::remove(tools.file("runsim.ran"));
        view.controls.model_index = c.model;
        view.controls.optimise = c.optimise;
        view.controls.target_name = c.target;
        view.button = build_button_text(c.model, c.target);

        EXPECT_TRUE(pipeline.build_and_run());
        EXPECT_EQ(tools.compiler_log(), lines(c.compiler));
        EXPECT_EQ(tools.linker_log(), lines(c.linker));
        EXPECT_EQ(pipeline.linker_command().text, expand(c.linker_text));
        EXPECT_EQ(view.controls.message_text, "编译成功!!!\r\n连接成功!!!\r\n");
        EXPECT_EQ(view.button, c.button);
        EXPECT_EQ(current_directory() + "/", tools.sources);
        // Only the simulator build copies and starts anything.
        if (c.model == 0) {
            EXPECT_FALSE(tools.wait_for_simulator().empty());
        }
        EXPECT_EQ(tools.simulator_started(), c.model == 0);
        EXPECT_EQ(exists(tools.program + "sim/Quillo/test.bin"), c.model == 0);
    }
    pipeline.fields.model_index = 1;
    pipeline.fields.optimise = true;
    EXPECT_EQ(pipeline.compiler_command().text, "tool/Quillo.exe -r -opt " + source);
}

TEST_F(BuildPipelineTest, TargetNameRules) {
    struct Case {
        const char* typed;
        const char* built;
        int refreshes; // the controls are refreshed only for an empty name
    };
    const Case cases[] = {
        {"", "test.bin", 1}, {"demo.bin", "demo.bin", 0}, {"demo", "demo.bin", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        view.fields_shown = 0;
        view.controls.target_name = c.typed;
        view.controls.model_index = 1;
        ASSERT_TRUE(pipeline.build_and_run());
        EXPECT_EQ(pipeline.fields.target_name, c.built);
        EXPECT_TRUE(exists(tools.sources + c.built));
        EXPECT_EQ(view.fields_shown, c.refreshes);
        EXPECT_EQ(view.controls.target_name, c.refreshes ? c.built : c.typed);
    }
    EXPECT_EQ(view.button, "生成 test.bin");
}

TEST(BuildButtonText, SimulatorOrTheFirstEightCharactersOfTheTarget) {
    EXPECT_EQ(build_button_text(0, "game"), "编译并执行");
    EXPECT_EQ(build_button_text(3, "game"), "生成 game");
    EXPECT_EQ(build_button_text(1, "averylongname.bin"), "生成 averylon");
    EXPECT_EQ(build_button_text(2, "程序一二三四五六七"), "生成 程序一二三四五六");
    EXPECT_EQ(build_button_text(1, ""), "生成 ");
}

TEST_F(BuildPipelineTest, ARelativeSourceIsInTheProgramDirectory) {
    write_file(tools.program + "demo/r.bas", "END\r\n");
    view.controls.source_path = "demo/r.bas";
    view.controls.library_path = "pics/lib.rlb";
    write_file(tools.program + "pics/lib.rlb", "RLB");
    ASSERT_TRUE(pipeline.build_and_run());
    EXPECT_EQ(pipeline.fields.source_path, tools.program + "demo/r.bas");
    EXPECT_EQ(tools.compiler_log(), tools.program + "demo\n" + tools.program + "demo/r.bas\n");
    // The linker's program is where the simulator build takes it from.
    EXPECT_EQ(read_file(tools.program + "sim/Quillo/test.bin"), "BIN test.bin");
    EXPECT_EQ(read_file(tools.program + "sim/Quillo/lib.rlb"), "RLB");
}

TEST_F(BuildPipelineTest, AnEmptySourceChangesNothing) {
    view.controls.source_path.clear();
    view.controls.message_text = "earlier build\r\n";
    EXPECT_FALSE(pipeline.build_and_run());
    EXPECT_EQ(view.controls.message_text, "earlier build\r\n");
    EXPECT_EQ(view.fields_shown, 0);
    EXPECT_FALSE(exists(tools.file("compiler.log")));
}

TEST(BuildPipeline, FailuresAreReportedAndStopTheBuild) {
    struct Case {
        const char* name;
        std::function<void(StandInTools&)> arrange;
        const char* message; // "S" stands for the source path, "O" for the object file
        bool linked;
    };
    const Case cases[] = {
        {"no compiler", [](StandInTools& t) { std::filesystem::remove(t.program + "tool/Quillo"); },
         "未能成功执行命令！\ntool/Quillo.exe S", false},
        {"compiler not executable",
         [](StandInTools& t) {
             std::filesystem::remove(t.program + "tool/Quillo");
             write_file(t.program + "tool/Quillo.exe", "not a program");
         },
         "未能成功执行命令！\ntool/Quillo.exe S", false},
        {"compile error", [](StandInTools& t) { t.fail_compile("第3行:语法错误\r\n"); },
         "编译错误：\r\n第3行:语法错误\r\n", false},
        {"link error", [](StandInTools& t) { t.fail_link("找不到标号 X\r\n"); },
         "编译成功!!!\r\n连接错误：\r\n找不到标号 X\r\n", true},
        {"no linker", [](StandInTools& t) { std::filesystem::remove(t.program + "tool/Mordo"); },
         "编译成功!!!\r\n未能成功执行命令！\ntool/Mordo.exe O test.bin", false},
    };
    const std::filesystem::path back = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInTools tools;
        RecordingView view;
        BuildPipeline pipeline(tools.program, &view);
        pipeline.temp_directory = tools.temp;
        const std::string source = tools.sources + "b.bas";
        write_file(source, "CLS\r\n");
        view.controls.source_path = source;
        c.arrange(tools);

        EXPECT_FALSE(pipeline.build_and_run());
        std::string message;
        for (const char* p = c.message; *p; ++p)
            message += *p == 'S'   ? source
                       : *p == 'O' ? tools.sources + "b.obj"
                                   : std::string(1, *p);
        EXPECT_EQ(view.controls.message_text, message);
        EXPECT_EQ(exists(tools.file("linker.log")), c.linked);
        EXPECT_FALSE(exists(tools.sources + "temp.bas"));
        EXPECT_FALSE(tools.simulator_started());
        std::filesystem::current_path(back);
    }
}

TEST_F(BuildPipelineTest, TheSimulatorBuildCopiesIntoSimQuilloAndStartsIt) {
    write_file(tools.sources + "pics.rlb", "RLB");
    write_file(tools.program + "sim/Quillo/test.bin", "an older program");
    view.controls.library_path = tools.sources + "pics.rlb";
    view.controls.target_name = "game";
    ASSERT_TRUE(pipeline.build_and_run());
    EXPECT_EQ(read_file(tools.program + "sim/Quillo/test.bin"), "BIN game.bin");
    EXPECT_EQ(read_file(tools.program + "sim/Quillo/pics.rlb"), "RLB");
    // runsim.sh runs in the program directory.
    EXPECT_EQ(tools.wait_for_simulator(), tools.program.substr(0, tools.program.size() - 1) + "\n");
    EXPECT_EQ(current_directory() + "/", tools.sources);

    // A library that is not there is named in the message area; the simulator
    // starts all the same.
    std::filesystem::remove(tools.file("runsim.ran"));
    view.controls.library_path = "absent.rlb";
    ASSERT_TRUE(pipeline.build_and_run());
    EXPECT_EQ(view.controls.message_text, "编译成功!!!\r\n连接成功!!!\r\n找不到资源库文件：" +
                                              tools.program + "absent.rlb\r\n");
    EXPECT_FALSE(tools.wait_for_simulator().empty());
}

// The simulator's hidden window, as simvm opens it: counts the close messages it
// receives and, when it obeys them, ends as simvm does.
class StandInSimulator {
public:
    explicit StandInSimulator(bool obeys) {
        if (!m_window.create(SIMULATOR_WINDOW_CLASS, SIMULATOR_WINDOW_TITLE)) return;
        m_thread = std::thread([this, obeys] {
            m_window.run([this, obeys](const WindowMessage& message) -> int64_t {
                if (message.message == CLOSE_MESSAGE) {
                    ++closes;
                    if (obeys) m_window.quit();
                }
                return 0;
            });
            std::lock_guard<std::mutex> hold(m_ending);
            m_window.close();
            m_ended = true;
        });
    }
    ~StandInSimulator() {
        {
            std::lock_guard<std::mutex> hold(m_ending);
            if (!m_ended) m_window.quit();
        }
        if (m_thread.joinable()) m_thread.join();
    }
    bool running() const { return m_thread.joinable(); }
    std::atomic<int> closes{0};

private:
    WindowEndpoint m_window;
    std::mutex m_ending;
    bool m_ended = false;
    std::thread m_thread;
};

// One simulator window per user: the one still running an earlier build is
// closed before the new build's simulator starts, or the user is told.
TEST_F(BuildPipelineTest, ASimulatorStillRunningIsClosedBeforeTheNewBuildRuns) {
    {
        StandInSimulator earlier(true);
        ASSERT_TRUE(earlier.running());
        ASSERT_TRUE(pipeline.build_and_run());
        EXPECT_EQ(earlier.closes, 1);
        EXPECT_FALSE(find_window(SIMULATOR_WINDOW_CLASS, SIMULATOR_WINDOW_TITLE).valid());
        EXPECT_EQ(view.controls.message_text, "编译成功!!!\r\n连接成功!!!\r\n");
        EXPECT_FALSE(tools.wait_for_simulator().empty());
    }
    std::filesystem::remove(tools.file("runsim.ran"));
    StandInSimulator stubborn(false);
    pipeline.simulator_close_ms = 200;
    ASSERT_TRUE(pipeline.build_and_run());
    EXPECT_EQ(stubborn.closes, 1);
    EXPECT_EQ(view.controls.message_text,
              "编译成功!!!\r\n连接成功!!!\r\n"
              "正在运行的模拟器没有关闭，新程序未能启动；请关闭模拟器后再试。\r\n");
    // The program is in place for the next start; none is started now.
    EXPECT_EQ(read_file(tools.program + "sim/Quillo/test.bin"), "BIN test.bin");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(tools.simulator_started());
}

// A copy into sim/Quillo writes through a link to the file it names; a place
// that holds no plain file is refused and said so, and the simulator still starts.
TEST_F(BuildPipelineTest, CopiesGoThroughLinksAndRefuseWhatIsNoFile) {
    write_file(tools.sources + "pics.rlb", "RLB");
    write_file(tools.sources + "kept.bin", "an older program");
    std::filesystem::create_symlink(tools.sources + "kept.bin",
                                    tools.program + "sim/Quillo/test.bin");
    ASSERT_EQ(mkfifo((tools.program + "sim/Quillo/pics.rlb").c_str(), 0600), 0);
    view.controls.library_path = tools.sources + "pics.rlb";
    ASSERT_TRUE(pipeline.build_and_run());
    EXPECT_TRUE(std::filesystem::is_symlink(tools.program + "sim/Quillo/test.bin"));
    EXPECT_EQ(read_file(tools.sources + "kept.bin"), "BIN test.bin");
    EXPECT_TRUE(std::filesystem::is_fifo(tools.program + "sim/Quillo/pics.rlb"));
    EXPECT_NE(view.controls.message_text.find("sim/Quillo/pics.rlb：不是普通文件"),
              std::string::npos)
        << view.controls.message_text;
    EXPECT_FALSE(tools.wait_for_simulator().empty());
}

TEST_F(BuildPipelineTest, StaleErrorFilesFromAnEarlierBuildAreRemoved) {
    write_file(tools.temp + "compiler.err", "old compile error");
    write_file(tools.temp + "linker.err", "old link error");
    view.controls.model_index = 2;
    EXPECT_TRUE(pipeline.build_and_run());
    EXPECT_EQ(view.controls.message_text, "编译成功!!!\r\n连接成功!!!\r\n");
}

TEST_F(BuildPipelineTest, AnErrorFileOfAnotherUserFailsTheBuildUnshown) {
    tools.fail_compile("secret\r\n");
    pipeline.error_file_owner = geteuid() + 1;
    EXPECT_FALSE(pipeline.build_and_run());
    EXPECT_EQ(view.controls.message_text, "编译错误：\r\n（未显示 " + tools.temp +
                                              "compiler.err：它不是当前用户的普通文件）\r\n");
}

TEST_F(BuildPipelineTest, AToolThatOutlivesTheLimitDoesNotHoldTheBuild) {
    // The stand-in compiler writes its object, then runs until the test lets it
    // go (30 s at most) and leaves a mark: a build that waited for it would find
    // the mark.
    write_file(tools.program + "tool/Quillo",
               "#!/bin/sh\nfor last in \"$@\"; do :; done\nprintf OBJ > \"${last%.*}.obj\"\n"
               "i=0\nwhile [ ! -e \"$0.go\" ] && [ $i -lt 600 ]; do sleep 0.05; "
               "i=$((i+1)); done\ntouch \"$0.ended\"\n",
               true);
    pipeline.wait_limit_ms = 200;
    view.controls.model_index = 1;
    EXPECT_TRUE(pipeline.build_and_run());
    EXPECT_FALSE(std::filesystem::exists(tools.program + "tool/Quillo.ended"));
    write_file(tools.program + "tool/Quillo.go", "");
    EXPECT_EQ(view.controls.message_text, "编译成功!!!\r\n连接成功!!!\r\n");
    EXPECT_GT(view.waits, 0);
}

// Installed, the tools and runsim.sh stay in the install's folder while the
// copies go to the user's program directory; a tool the install lacks is looked
// for in the program directory.
TEST_F(BuildPipelineTest, AToolDirectoryHoldsTheToolsAndRunsim) {
    const std::string installed = tools.file("installed/");
    std::filesystem::create_directories(installed + "tool");
    std::filesystem::rename(tools.program + "tool/Quillo", installed + "tool/Quillo");
    std::filesystem::rename(tools.program + "runsim.sh", installed + "runsim.sh");
    pipeline.tool_directory = installed;
    view.controls.target_name = "game";
    ASSERT_TRUE(pipeline.build_and_run()) << view.controls.message_text;
    EXPECT_FALSE(tools.compiler_log().empty());
    EXPECT_FALSE(tools.linker_log().empty()) << "the linker is found in the program directory";
    EXPECT_EQ(read_file(tools.program + "sim/Quillo/test.bin"), "BIN game.bin");
    // runsim.sh, from the install's folder, runs in the program directory.
    EXPECT_EQ(tools.wait_for_simulator(), tools.program.substr(0, tools.program.size() - 1) + "\n");
}

// A step counts as failed when its tool leaves no error file but has not made
// its output either: the file is missing, or is one left by an earlier build.
// The simulator is then not started on an old program.
TEST(BuildPipeline, AToolThatMakesNothingFailsItsStep) {
    struct Case {
        const char* name;
        const char* tool;    // the stand-in that replaces the fixture's
        const char* script;  // its body; $last is its last argument
        bool stale;          // an object and a program of an earlier build are there
        const char* message; // "O" stands for the object file, "P" for the program
    };
    const Case cases[] = {
        {"compiler makes nothing", "Quillo", "exit 0", false, "编译错误：\r\n编译器没有生成 O\r\n"},
        {"compiler leaves an old object", "Quillo", "exit 0", true,
         "编译错误：\r\n编译器没有生成 O\r\n"},
        {"linker makes nothing", "Mordo", "exit 2", false,
         "编译成功!!!\r\n连接错误：\r\n连接器没有生成 P\r\n"},
        {"linker leaves an old program", "Mordo", "exit 2", true,
         "编译成功!!!\r\n连接错误：\r\n连接器没有生成 P\r\n"},
        // A file system with coarse times may stamp a new file before the start:
        // a file that was not there, or has changed, is made all the same.
        {"new program stamped early", "Mordo",
         "printf NEW > \"$last\"; touch -d '2001-01-02' \"$last\"", false,
         "编译成功!!!\r\n连接成功!!!\r\n"},
        {"changed program stamped early", "Mordo",
         "printf NEWER > \"$last\"; touch -d '2001-01-02' \"$last\"", true,
         "编译成功!!!\r\n连接成功!!!\r\n"},
        // Killed after its output was begun: a failure, whatever it left.
        {"compiler killed", "Quillo", "src=$last; printf OBJ > \"${src%.*}.obj\"; kill -KILL $$",
         false, "编译错误：\r\n编译器异常终止（信号 9）\r\n"},
        {"linker killed", "Mordo", "printf BIN > \"$last\"; kill -TERM $$", false,
         "编译成功!!!\r\n连接错误：\r\n连接器异常终止（信号 15）\r\n"},
    };
    const std::filesystem::path back = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInTools tools;
        RecordingView view;
        BuildPipeline pipeline(tools.program, &view);
        pipeline.temp_directory = tools.temp;
        const std::string source = tools.sources + "b.bas";
        const std::string object = tools.sources + "b.obj", program = tools.sources + "test.bin";
        write_file(source, "CLS\r\n");
        write_file(tools.program + "sim/Quillo/test.bin", "an older program");
        if (c.stale) {
            const auto yesterday =
                std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
            for (const std::string& path : {object, program}) {
                write_file(path, "OLD");
                std::filesystem::last_write_time(path, yesterday);
            }
        }
        write_file(tools.program + "tool/" + c.tool,
                   std::string("#!/bin/sh\nfor last in \"$@\"; do :; done\n") + c.script + "\n",
                   true);
        view.controls.source_path = source;

        const bool succeeds = std::string(c.message).find("错误") == std::string::npos;
        EXPECT_EQ(pipeline.build_and_run(), succeeds);
        std::string message;
        for (const char* p = c.message; *p; ++p)
            message += *p == 'O' ? object : *p == 'P' ? program : std::string(1, *p);
        EXPECT_EQ(view.controls.message_text, message);
        if (succeeds) {
            EXPECT_FALSE(tools.wait_for_simulator().empty());
        } else {
            EXPECT_EQ(read_file(tools.program + "sim/Quillo/test.bin"), "an older program");
            EXPECT_FALSE(tools.simulator_started());
        }
        std::filesystem::current_path(back);
    }
}

// A compiler that leaves a 300 MB error file: the message area gets what it
// can show and a word that the rest was left out.
TEST_F(BuildPipelineTest, AHugeErrorFileIsShownInPart) {
    const std::string error = tools.temp + "compiler.err";
    write_file(tools.program + "tool/Quillo",
               "#!/bin/sh\nprintf 'X' > '" + error + "'\ntruncate -s 300M '" + error + "'\n", true);
    EXPECT_FALSE(pipeline.build_and_run());
    const std::string& message = view.controls.message_text;
    EXPECT_LT(message.size(), 2 * SHOWN_ERROR_BYTES);
    EXPECT_EQ(message.substr(0, 18), "编译错误：\r\nX");
    const std::string note = "\r\n（" + error + " 太长，只显示了前 64 KB）\r\n";
    ASSERT_GT(message.size(), note.size());
    EXPECT_EQ(message.substr(message.size() - note.size()), note);
}

// Only a temp.bas this compile made is taken away: a user's own beside the
// source stays, and so does a source of that name.
TEST_F(BuildPipelineTest, OnlyATempBasTheCompilerMadeIsRemoved) {
    view.controls.model_index = 1;
    ASSERT_TRUE(pipeline.build_and_run());
    EXPECT_FALSE(exists(tools.sources + "temp.bas"));

    write_file(tools.sources + "temp.bas", "the user's own\r\n");
    ASSERT_TRUE(pipeline.build_and_run());
    EXPECT_EQ(read_file(tools.sources + "temp.bas"), "the user's own\r\n");

    view.controls.source_path = tools.sources + "temp.bas";
    ASSERT_TRUE(pipeline.build_and_run()) << view.controls.message_text;
    EXPECT_EQ(read_file(tools.sources + "temp.bas"), "the user's own\r\n");
    EXPECT_TRUE(exists(tools.sources + "temp.obj"));
}
