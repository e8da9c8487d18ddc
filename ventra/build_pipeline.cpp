#include "ventra/build_pipeline.h"

#include <cerrno>
#include <ctime>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_copy.h"
#include "platform/gb2312.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/temp_directory.h"
#include "ventra/error_file.h"
#include "ventra/model_commands.h"
#include "ventra/running_simulator.h"

namespace {
const char* const CANNOT_START = "未能成功执行命令！\n";
const char* const SOURCE_SCRATCH = "temp.bas";
const char* const LIBRARY_NOT_FOUND = "找不到资源库文件：";
const char* const SIMULATOR_NOT_CLOSED =
    "正在运行的模拟器没有关闭，新程序未能启动；请关闭模拟器后再试。\r\n";
const char* const SIMULATOR_FOLDER = "sim/Quillo/";
const char* const SIMULATOR_PROGRAM = "test.bin";
constexpr size_t BUTTON_TARGET_CHARS = 8;

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> pieces;
    std::istringstream in{std::string(text)};
    for (std::string piece; in >> piece;)
        pieces.push_back(piece);
    return pieces;
}

std::string_view utf8_prefix(std::string_view text, size_t characters) {
    size_t end = 0;
    for (size_t count = 0; end < text.size(); ++end) {
        bool lead = (uint8_t(text[end]) & 0xC0) != 0x80;
        if (lead && count++ == characters) break;
    }
    return text.substr(0, end);
}

std::string file_name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_there(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The file a tool writes, as it was before the tool ran; a link is followed, as
// the tools write through links.
struct OutputBefore {
    bool there = false;
    struct stat info {};
    // The clock the kernel stamps files with: a file written after this moment
    // never carries an earlier time.
    timespec start{};
};

OutputBefore output_before(const std::string& path) {
    OutputBefore before;
    before.there = stat(path.c_str(), &before.info) == 0;
    clock_gettime(CLOCK_REALTIME_COARSE, &before.start);
    return before;
}

// A plain file, written since the step started. A file system that keeps times
// coarser than the clock (whole seconds, two seconds) may stamp a new file
// earlier than the start: a file that is not the one that was there before, or
// has changed since, counts as made too.
bool output_made(const std::string& path, const OutputBefore& before) {
    struct stat now;
    if (stat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) return false;
    const timespec& written = now.st_mtim;
    if (written.tv_sec > before.start.tv_sec ||
        (written.tv_sec == before.start.tv_sec && written.tv_nsec >= before.start.tv_nsec))
        return true;
    return !before.there || !same_file(now, before.info) || now.st_size != before.info.st_size ||
           !same_time(written, before.info.st_mtim) || !same_time(now.st_ctim, before.info.st_ctim);
}
} // namespace

std::string build_button_text(int model_index, std::string_view target_name) {
    if (model_index == MODEL_SIMULATOR) return "编译并执行";
    return "生成 " + std::string(utf8_prefix(target_name, BUTTON_TARGET_CHARS));
}

BuildPipeline::BuildPipeline(std::string directory, BuildView* view)
    : program_directory(std::move(directory)), temp_directory(::temp_directory()),
      error_file_owner(geteuid()), m_view(view ? view : &m_noView) {
    if (program_directory.empty() || program_directory.back() != '/') program_directory += '/';
}

void BuildPipeline::append_message(std::string_view text) {
    fields.message_text += text;
    m_view->show_message(fields.message_text);
}

bool BuildPipeline::append_file(const std::string& path) {
    ErrorFile file = read_error_file(path, error_file_owner);
    if (file.state == ErrorFileState::readable) {
        append_message(gb2312_to_utf8_lossy(file.text));
        if (file.cut)
            append_message("\r\n（" + path + " 太长，只显示了前 " +
                           std::to_string(SHOWN_ERROR_BYTES / 1024) + " KB）\r\n");
        return true;
    }
    if (file.state == ErrorFileState::ignored)
        append_message("（未显示 " + path + "：它不是当前用户的普通文件）\r\n");
    return false;
}

void BuildPipeline::update_build_button() {
    m_view->set_build_button_text(build_button_text(fields.model_index, fields.target_name));
}

std::string BuildPipeline::source_directory() const {
    size_t slash = fields.source_path.rfind('/');
    return slash == std::string::npos ? std::string() : fields.source_path.substr(0, slash + 1);
}

ToolCommand BuildPipeline::compiler_command() const {
    const char* start = g_modelCommands[fields.model_index].compiler_start;
    ToolCommand command{start, words(start)};
    if (fields.optimise) {
        command.text += "-opt ";
        command.arguments.push_back("-opt");
    }
    command.text += fields.source_path;
    command.arguments.push_back(fields.source_path);
    return command;
}

std::string BuildPipeline::object_path() const {
    // A name without an extension (a dot only in a directory name) gets ".obj" added.
    const std::string& source = fields.source_path;
    size_t dot = source.rfind('.');
    size_t slash = source.rfind('/');
    bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has_extension ? source.substr(0, dot) : source) + ".obj";
}

std::string BuildPipeline::program_path() const {
    // The linker writes the program into the current directory, the source's.
    if (is_absolute_path(fields.target_name)) return fields.target_name;
    return source_directory() + fields.target_name;
}

ToolCommand BuildPipeline::linker_command() const {
    const char* start = g_modelCommands[fields.model_index].linker_start;
    const std::string object = object_path();
    ToolCommand command{start + object + " " + fields.target_name, words(start)};
    command.arguments.push_back(object);
    command.arguments.push_back(fields.target_name);
    return command;
}

bool BuildPipeline::run_tool(const Step& step) {
    const ToolCommand& command = step.command;
    // An error file left by an earlier build would report this one as failed.
    const std::string error_path = temp_directory + step.error_file;
    unlink(error_path.c_str());

    // The tool directory, the program directory, then the current (the source's) one.
    const std::string& name = command.arguments.front();
    std::string program;
    for (const std::string& directory : {tool_directory, program_directory})
        if (program.empty() && !directory.empty())
            program = locate_program(join_path(directory, name), {});
    if (program.empty()) program = locate_program(name, {});
    // A temp.bas beside the source is the user's unless this compile makes it.
    const std::string scratch = source_directory() + SOURCE_SCRATCH;
    const bool scratch_was_there = is_there(scratch);
    const OutputBefore before = output_before(step.output);
    ChildProcess tool;
    if (program.empty() || !tool.start(program, command.arguments)) {
        append_message(CANNOT_START + command.text);
        return false;
    }
    // A tool that outlives the limit keeps running; the build goes on.
    tool.wait(wait_limit_ms, [this] { m_view->waiting(); });

    if (step.remove_temp_source && !scratch_was_there) {
        struct stat made, source;
        bool is_source =
            scratch == fields.source_path ||
            (lstat(scratch.c_str(), &made) == 0 && stat(fields.source_path.c_str(), &source) == 0 &&
             same_file(made, source));
        if (!is_source) unlink(scratch.c_str());
    }

    if (read_error_file(error_path, error_file_owner).state != ErrorFileState::absent) {
        append_message(step.error_heading);
        append_file(error_path);
        return false;
    }
    // Killed (by the user, by the system for want of memory, by its own crash),
    // it may have left a half-made output: the step failed whatever is there.
    if (int signal = tool.end_signal()) {
        append_message(step.error_heading);
        append_message(std::string(step.tool_name) + "异常终止（信号 " + std::to_string(signal) +
                       "）\r\n");
        return false;
    }
    // A tool that ended without its error file and without its output failed
    // all the same (a refusal that left no report, a crash).
    if (!output_made(step.output, before)) {
        append_message(step.error_heading);
        append_message(std::string(step.tool_name) + "没有生成 " + step.output + "\r\n");
        return false;
    }
    append_message(step.success_text);
    return true;
}

bool BuildPipeline::run_compiler() {
    return run_tool({compiler_command(), COMPILER_ERROR_FILE, "编译错误：\r\n", "编译成功!!!\r\n",
                     "编译器", object_path(), true});
}

bool BuildPipeline::run_linker() {
    if (fields.target_name.empty()) return false;
    return run_tool({linker_command(), LINKER_ERROR_FILE, "连接错误：\r\n", "连接成功!!!\r\n",
                     "连接器", program_path(), false});
}

void BuildPipeline::start_simulator() {
    std::string library = fields.library_path;
    if (!is_absolute_path(library)) library = program_directory + library;
    const std::string folder = program_directory + SIMULATOR_FOLDER;
    // The simulator of an earlier build would keep the one simulator window, and
    // the new one would end at once: it is closed first.
    SimulatorClose closing =
        close_running_simulator(simulator_close_ms, [this] { m_view->waiting(); });
    // A copy is reported only when it is refused because its place holds no
    // plain file (a directory, a FIFO). A library that is not there at all is
    // worth a word, as the program will miss its pictures.
    auto copy = [this](const std::string& from, const std::string& to) {
        SaveError error = SaveError::none;
        if (!copy_file_over(from, to, &error) && error == SaveError::not_a_file)
            append_message("不能复制到 " + to + "：不是普通文件\r\n");
    };
    std::string library_name = file_name_of(library);
    struct stat info;
    if (!fields.library_path.empty() && stat(library.c_str(), &info) != 0 && errno == ENOENT)
        append_message(LIBRARY_NOT_FOUND + library + "\r\n");
    if (!library_name.empty()) copy(library, folder + library_name);
    copy(program_path(), folder + SIMULATOR_PROGRAM);
    if (closing == SimulatorClose::still_running) {
        append_message(SIMULATOR_NOT_CLOSED);
        return;
    }

    // runsim.sh starts the simulator and returns; it is not waited for.
    ChildProcess script;
    const std::string tools = tool_directory.empty() ? program_directory : tool_directory;
    script.start("/bin/sh", {"sh", join_path(tools, RUNSIM_SCRIPT)}, program_directory);
}

bool BuildPipeline::build_and_run() {
    m_view->read_controls(fields);
    fields.message_text.clear();
    if (fields.source_path.empty()) return false;
    if (fields.model_index < 0 || fields.model_index >= MODEL_COUNT) return false;

    if (fields.target_name.empty()) {
        fields.target_name = DEFAULT_TARGET;
        m_view->show_fields(fields);
        update_build_button();
    }
    if (fields.target_name.find(".bin") == std::string::npos) fields.target_name += ".bin";

    if (!is_absolute_path(fields.source_path))
        fields.source_path = program_directory + fields.source_path;
    // The linker writes the program into the current directory, and the simulator
    // build copies it from the source file's directory: the two must be the same,
    // for a source given relative to the program directory too.
    if (chdir(source_directory().c_str()) != 0) {
        // The tools are started all the same; their own failures tell the user.
    }

    if (!run_compiler() || !run_linker()) return false;
    if (fields.model_index == MODEL_SIMULATOR && run_simulator) start_simulator();
    return true;
}
