// Ventra's build: run the outside compiler and linker on a source file for a
// device model, collect their errors in the message text and, for the simulator,
// copy the program and the resource library into the simulator's folder and start
// it. The dialog and the command line are thin shells over this.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "ventra/running_simulator.h"

// What the dialog's controls hold. Texts are UTF-8.
struct BuildFields {
    std::string source_path;
    std::string target_name;
    bool optimise = false;
    int model_index = 0;
    std::string message_text; // the build log, lines ended by "\r\n"
    std::string library_path;
};

// What the build asks of its window; the defaults do nothing.
class BuildView {
public:
    virtual ~BuildView() = default;
    // Controls into the fields.
    virtual void read_controls(BuildFields&) {}
    // The fields into every control.
    virtual void show_fields(const BuildFields&) {}
    // The message text into its control, after an append.
    virtual void show_message(const std::string&) {}
    virtual void set_build_button_text(const std::string&) {}
    // Called now and then while a tool runs.
    virtual void waiting() {}
};

// A tool's command: the text shown to the user and the argument vector it is
// started with. The source path and the target name are single arguments
// whatever they contain.
struct ToolCommand {
    std::string text;
    std::vector<std::string> arguments;
};

inline constexpr int TOOL_WAIT_MS = 60000;

inline constexpr char COMPILER_ERROR_FILE[] = "compiler.err";
inline constexpr char LINKER_ERROR_FILE[] = "linker.err";
inline constexpr char DEFAULT_TARGET[] = "test.bin";
inline constexpr char RUNSIM_SCRIPT[] = "runsim.sh";

// "编译并执行" for the simulator; otherwise "生成 " and the first 8 characters
// of the target name.
std::string build_button_text(int model_index, std::string_view target_name);

class BuildPipeline {
public:
    // program_directory: where the tools, runsim.sh and sim/ are; a trailing
    // slash is added when missing.
    explicit BuildPipeline(std::string program_directory, BuildView* view = nullptr);

    BuildFields fields;
    std::string program_directory;
    // Where runsim.sh and the tools that come with the program lie, with a
    // trailing slash; the program directory unless set. Tools are looked for
    // there, then in the program directory, then in the source's directory.
    std::string tool_directory;
    std::string temp_directory; // where the tools leave their error files
    int wait_limit_ms = TOOL_WAIT_MS;
    uid_t error_file_owner;    // the user whose error files are shown
    bool run_simulator = true; // start the simulator after a simulator build
    // How long a simulator still running an earlier build is given to close.
    int simulator_close_ms = SIMULATOR_CLOSE_MS;

    // The whole build; true when the compile and the link succeeded.
    bool build_and_run();
    bool run_compiler();
    bool run_linker();
    void start_simulator();
    void update_build_button();
    void append_message(std::string_view text);
    // The text of a GB2312 file, converted; false when it is not shown.
    bool append_file(const std::string& path);

    ToolCommand compiler_command() const;
    ToolCommand linker_command() const;
    // The source file's directory with a trailing slash.
    std::string source_directory() const;
    // What the compiler makes: the source with ".obj" in place of its extension.
    std::string object_path() const;
    // What the linker makes: the target name in the source file's directory.
    std::string program_path() const;

private:
    // One tool's run. A step succeeds when the tool leaves no error file and has
    // made its output: the file is there and was written during the step.
    struct Step {
        ToolCommand command;
        const char* error_file;
        const char* error_heading;
        const char* success_text;
        const char* tool_name; // as the message area names it
        std::string output;
        bool remove_temp_source;
    };
    bool run_tool(const Step& step);

    BuildView m_noView;
    BuildView* m_view;
};
