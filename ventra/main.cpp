// ventra: the build front end for the outside Quillo compiler and linker. With
// no option, or with a source file, it opens the build dialog (the program
// ventra-dialog beside it). --build runs one build without a window and prints
// the message area.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/command_line_help.h"
#include "platform/paths.h"
#include "ventra/build_pipeline.h"
#include "ventra/model_commands.h"
#include "ventra/program_folders.h"

namespace {
const char USAGE[] = "usage: ventra [SOURCE]\n"
                     "       ventra --build SOURCE [--model 0|1|2|3] [--target NAME]"
                     " [--lib LIBRARY.rlb] [--opt] [--no-run]\n"
                     "       ventra --help | --version\n";

int usage() {
    return usage_error(USAGE);
}

// Paths on the command line are relative to where it was typed.
std::string absolute(const char* path) {
    std::error_code error;
    std::filesystem::path made = std::filesystem::absolute(path, error);
    return error ? std::string(path) : made.string();
}

// The message area as a terminal shows it: line ends without the carriage return.
std::string terminal_text(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) shown += text[i];
    if (!shown.empty() && shown.back() != '\n') shown += '\n';
    return shown;
}

int build_command(int argc, char** argv) {
    ProgramFolders folders = program_folders();
    BuildPipeline pipeline(folders.program_directory);
    pipeline.tool_directory = folders.tool_directory;
    BuildFields& fields = pipeline.fields;
    fields.source_path = absolute(argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::string option = argv[i];
        bool has_value = i + 1 < argc;
        if (option == "--model" && has_value) {
            std::string value = argv[++i];
            if (value.size() != 1 || value[0] < '0' || value[0] >= '0' + MODEL_COUNT)
                return usage();
            fields.model_index = value[0] - '0';
        } else if (option == "--target" && has_value) {
            fields.target_name = argv[++i];
        } else if (option == "--lib" && has_value) {
            fields.library_path = absolute(argv[++i]);
        } else if (option == "--opt") {
            fields.optimise = true;
        } else if (option == "--no-run") {
            pipeline.run_simulator = false;
        } else {
            return usage();
        }
    }
    bool built = pipeline.build_and_run();
    std::fputs(terminal_text(fields.message_text).c_str(), stdout);
    return built ? EXIT_SUCCESS : EXIT_FAILURE;
}

// Replaces this process with the dialog program, handing on the arguments.
int open_dialog(char** argv) {
    const std::string program = join_path(executable_directory(), "ventra-dialog");
    execv(program.c_str(), argv);
    std::fprintf(stderr, "ventra: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return EXIT_FAILURE;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "ventra", USAGE);
        if (answered >= 0) return answered;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--build") == 0) return build_command(argc, argv);
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) return usage();
    return open_dialog(argv);
}
