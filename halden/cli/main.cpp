// halden: the Quillo compiler and emulator. Started with no option, or with a
// source file and an optional destination, it opens the emulator dialog; with
// --edit, the dialog and its source editor. Without
// a window it serves three command lines: --compile compiles one source file and
// prints the outcome; --dump prints a .bsc file as disassembly; --run runs a .bsc
// file through the emulator's interpreter thread, the command line playing the
// dialog's part.
//
// The dialog is a program of its own beside this one, halden-dialog, so that the
// command lines start without loading the window system's libraries.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "compiler/compile_detail.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_messages.h"
#include "compiler/line_table.h"
#include "compiler/program_warnings.h"
#include "compiler/source_compile.h"
#include "compiler/symbol_file.h"
#include "halden/cli/headless_run.h"
#include "halden/cli/key_script.h"
#include "halden/cli/screen_file.h"
#include "halden/device/emu_screen.h"
#include "icode/intermediate_code.h"
#include "icode/listing.h"
#include "interp/emulator_start.h"
#include "interp/interp.h"
#include "interp/strict_checks.h"
#include "platform/byte_file.h"
#include "platform/command_line_help.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "platform/show_message.h"
#include "platform/temp_directory.h"

namespace {
constexpr int EXIT_USAGE = 2;
// halden --check: 0 no warning, 1 warnings, 3 the compiler refuses the source.
constexpr int EXIT_WARNINGS = 1;
constexpr int EXIT_REFUSED = 3;

const char USAGE[] = "usage: halden [SOURCE [DEST]]\n"
                     "       halden --edit [SOURCE]\n"
                     "       halden --compile SOURCE DEST\n"
                     "       halden --check SOURCE\n"
                     "       halden --run DEST [--keys KEYS] [--screen FILE] [--screens DIR]"
                     " [--screen-text] [--timeout SECONDS] [--strict]\n"
                     "       halden --dump DEST\n"
                     "       halden --help | --version\n";

int usage() {
    return usage_error(USAGE);
}

// Prints the outcome and its detail line; a successful one only when asked.
int compile_command(const char* source, const char* dest, bool print_success = true) {
    std::string shown;
    bool any = false;
    set_message_sink([&](const std::string& text) {
        shown = text;
        any = true;
    });
    CompileMessage outcome = compile_source_file(source, dest);
    bool success = any && outcome == MSG_SUCCESS;
    if (any && (print_success || !success)) std::printf("%s\n", shown.c_str());
    if (any && !last_compile_detail().empty()) std::printf("%s\n", last_compile_detail().c_str());
    return success ? 0 : 1;
}

// Writes the screen as DIR/0001.png, DIR/0002.png, ... each time the program
// starts to wait for a key. Runs on the interpreter thread, which alone draws.
void take_pictures_at_key_waits(const EmuScreen& screen, const std::string& directory) {
    static unsigned taken = 0;
    static bool failed = false;
    taken = 0;
    failed = false;
    set_key_wait_observer([&screen, directory] {
        char name[16];
        std::snprintf(name, sizeof name, "%04u.png", ++taken);
        const std::string path = join_path(directory, name);
        if (!write_screen_file(screen, path) && !failed) {
            failed = true;
            std::fprintf(stderr, "halden: cannot write %s%s\n", path.c_str(),
                         leads_to_no_plain_file(path) ? ": not a plain file" : "");
        }
    });
}

// Compiles into a private temporary file, then lists the warnings, each with
// its line, as the compile messages are written.
int check_command(const char* source) {
    std::string dest = temp_directory() + "halden-check-XXXXXX.bsc";
    int fd = mkstemps(dest.data(), 4);
    if (fd < 0) {
        std::fprintf(stderr, "halden: cannot make a temporary file\n");
        return EXIT_FAILURE;
    }
    close(fd);
    int compiled = compile_command(source, dest.c_str(), false);
    std::remove(dest.c_str());
    std::remove(line_table_path(dest).c_str());
    std::remove(symbol_file_path(dest).c_str());
    if (compiled != 0) return EXIT_REFUSED;
    std::vector<ProgramWarning> warnings;
    if (!find_file_warnings(source, warnings)) return EXIT_REFUSED;
    for (const ProgramWarning& w : warnings)
        std::printf("%s\n", with_line(w.line, w.text).c_str());
    return warnings.empty() ? 0 : EXIT_WARNINGS;
}

// The reason behind the device's short end text, where the file is the cause:
// one that does not open, or one too short to hold a program.
void explain_run_error(const std::string& path, uint32_t end_offset) {
    ByteFile file;
    if (end_offset == NO_END_OFFSET) {
        if (path.empty())
            std::fprintf(stderr, "halden: no program file named\n");
        else if (!file.open_read(path))
            std::fprintf(stderr, "halden: cannot read %s: %s\n", path.c_str(),
                         read_error_text(file.read_error()));
        return;
    }
    long size = file.open_read(path) ? file.size() : -1;
    if (size >= 0 && size < long(BSC_CODE_START))
        std::fprintf(stderr, "halden: %s is not a .bsc file: %ld bytes\n", path.c_str(), size);
}

// Turns the strict checks on for the program at path, with the names of its
// symbol file when that belongs to the program; without them the checks go on
// unnamed, and indexes are not checked.
void arm_strict_checks(const std::string& path) {
    StrictSites sites;
    std::vector<uint8_t> bsc;
    SymbolTable table;
    SymbolLoad load = read_whole_file(path, bsc, CODE_BUFFER_SIZE)
                          ? load_symbol_file(path, bsc.data(), bsc.size(), table)
                          : SymbolLoad::missing;
    if (load == SymbolLoad::mismatched)
        std::fprintf(stderr, "halden: %s 不属于这个程序，严格检查不检查数组下标\n",
                     symbol_file_path(path).c_str());
    else if (load == SymbolLoad::malformed)
        std::fprintf(stderr, "halden: %s 格式不对，严格检查不检查数组下标\n",
                     symbol_file_path(path).c_str());
    else if (load == SymbolLoad::missing)
        std::fprintf(stderr, "halden: 没有 %s，严格检查不检查数组下标\n",
                     symbol_file_path(path).c_str());
    for (const CodeSite& site : table.sites)
        sites[site.offset] = {site.name, site.extent1, site.extent2};
    set_strict_checks(true, std::move(sites));
}

int run_command(int argc, char** argv) {
    HeadlessRun run;
    run.program = argv[2];
    std::string screen_path;
    std::string screens_directory;
    bool screen_text = false;
    bool strict = false;
    for (int i = 3; i < argc; ++i) {
        std::string option = argv[i];
        bool has_value = i + 1 < argc;
        if (option == "--keys" && has_value) {
            std::string error;
            if (!parse_key_script(argv[++i], run.keys, error)) {
                std::fprintf(stderr, "halden: %s\n", error.c_str());
                return EXIT_USAGE;
            }
        } else if (option == "--screen" && has_value) {
            screen_path = argv[++i];
        } else if (option == "--screens" && has_value) {
            screens_directory = argv[++i];
        } else if (option == "--screen-text") {
            screen_text = true;
        } else if (option == "--strict") {
            strict = true;
        } else if (option == "--timeout" && has_value) {
            char* end = nullptr;
            double seconds = std::strtod(argv[++i], &end);
            if (*end || !(seconds > 0) || seconds > 86400) return usage();
            run.timeout_ms = uint32_t(seconds * 1000);
        } else {
            return usage();
        }
    }

    if (strict) arm_strict_checks(run.program);
    EmuScreen screen;
    screen.Create(kScreenWidth, kScreenHeight);
    screen.SetInkColour(make_colour(0x00, 0x00, 0x0F));
    screen.Clear();
    if (!start_emulator(&screen)) {
        std::fprintf(stderr, "halden: the interpreter thread could not be started\n");
        return EXIT_FAILURE;
    }
    if (!screens_directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(screens_directory, error);
        if (!std::filesystem::is_directory(screens_directory, error)) {
            std::fprintf(stderr, "halden: cannot make %s\n", screens_directory.c_str());
            return EXIT_FAILURE;
        }
        take_pictures_at_key_waits(screen, screens_directory);
    }
    HeadlessOutcome outcome = run_headless(run, [](const std::string& text) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    });
    set_key_wait_observer(nullptr);
    if (const char* text = run_error_text(outcome.end_code)) {
        int line = source_line_of(run.program, outcome.end_offset);
        std::fprintf(stderr, "%s\n", with_line(line, text).c_str());
        explain_run_error(run.program, outcome.end_offset);
    }

    if (screen_text) std::fputs(screen_as_text(screen).c_str(), stdout);
    if (!screen_path.empty() && !write_screen_file(screen, screen_path)) {
        std::fprintf(stderr, "halden: cannot write %s%s\n", screen_path.c_str(),
                     leads_to_no_plain_file(screen_path) ? ": not a plain file" : "");
        return EXIT_FAILURE;
    }
    return outcome.exit_status;
}
// Prints the .bsc file's header and its code as one line per instruction.
int dump_command(const char* path) {
    std::vector<uint8_t> bytes;
    ReadError error = ReadError::none;
    if (!read_whole_file(path, bytes, CODE_BUFFER_SIZE, &error)) {
        std::fprintf(stderr, "halden: cannot read %s: %s\n", path, read_error_text(error));
        return EXIT_FAILURE;
    }
    if (bytes.size() < BSC_CODE_START) {
        std::fprintf(stderr, "halden: %s is not a .bsc file: %zu bytes\n", path, bytes.size());
        return EXIT_FAILURE;
    }
    std::fputs(list_bsc(bytes.data(), bytes.size()).c_str(), stdout);
    return 0;
}

// Replaces this process with the dialog program, handing on the arguments and
// the name the user started (the dialog's profile is named after it).
int open_dialog(char** argv) {
    const std::string program = join_path(executable_directory(), "halden-dialog");
    execv(program.c_str(), argv);
    std::fprintf(stderr, "halden: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return EXIT_FAILURE;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "halden", USAGE);
        if (answered >= 0) return answered;
    }
    if (argc == 4 && std::strcmp(argv[1], "--compile") == 0)
        return compile_command(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check_command(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) return run_command(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return dump_command(argv[2]);
    // The editor is a window of the dialog program.
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--edit") == 0) return open_dialog(argv);
    if (argc > 1 && argv[1][0] == '-') return usage();
    return open_dialog(argv);
}
