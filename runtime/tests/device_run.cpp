/*
 * Builds test programs and runs them in the external simulators, collecting each outcome in a
 * ScreenRun. run_device wraps a device body between screen init and flush calls, appends every
 * runtime screen source, and assembles the result. It writes the binary to a temporary folder,
 * runs simvm with scripted keys and reads back the PNG screen. run_halden converts Quillo text to
 * GB2312, compiles it with halden and then runs it the same way. In both, problem keeps the first
 * reason a step failed.
 */
#include "runtime/tests/device_run.h"

#include "platform/byte_file.h"
#include "platform/gb2312.h"
#include "platform/testing/temp_dir.h"
#include "zqasm/zqasm.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace {

// The runtime's screen half, every file in name order.
std::string runtime_source() {
    std::vector<std::filesystem::path> files;
    // Only .zqs files count.
    for (const auto& entry : std::filesystem::directory_iterator(RUNTIME_SCREEN_DIR))
        if (entry.path().extension() == ".zqs") files.push_back(entry.path());
    // Directory order is unspecified, so the files are sorted to make the concatenation the same
    // on every run.
    std::sort(files.begin(), files.end());
    std::string text;
    for (const auto& file : files) {
        std::vector<uint8_t> bytes;
        // A file that cannot be read adds nothing. The newline after each file keeps its last line
        // apart from the next file's first.
        if (read_whole_file(file.string(), bytes)) text.append(bytes.begin(), bytes.end());
        text += '\n';
    }
    return text;
}

// Single-quotes text for the shell that popen uses: each embedded quote closes the quoting, adds
// an escaped quote and reopens it, so a'b becomes 'a'\''b'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void run_command(const std::string& command, ScreenRun& run) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        run.problem = "cannot run " + command;
        return;
    }
    char buffer[512];
    size_t n;
    // Reads all of standard output until end of file before pclose waits for the process.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    // A process that did not exit normally, for example one killed by a signal, gets status -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void read_screen(const std::string& path, ScreenRun& run) {
    std::string reason;
    // An earlier problem, such as a command that could not start, is kept. The message carries the
    // status and output for diagnosis.
    if (!read_png_file(path, run.screen, &reason) && run.problem.empty())
        run.problem = "no picture: " + reason + " (status " + std::to_string(run.status) +
                      ", output " + run.output + ")";
}

} // namespace

ScreenRun run_device(const std::string& body, const std::string& keys) {
    // The runtime sources are read once per test process and shared by every run_device call.
    static const std::string runtime = runtime_source();
    ScreenRun run;
    // The runtime comes after exit, so its code is reached only through calls.
    std::string source = "        call #scr_init\n" + body +
                         "\n        call #scr_flush\n"
                         "        exit\n"
                         "rt_end: svb #0, r7\n"
                         "        call #scr_flush\n"
                         "        exit\n" +
                         runtime;
    Assembly assembly;
    if (!assemble(source, assembly, folder_resolver({FONT_DIR}))) {
        // Only the first assembler error is reported.
        run.problem = assembly.errors.empty() ? "assembly failed" : assembly.errors[0];
        return run;
    }
    TempDir dir;
    std::vector<uint8_t> file = program_file(assembly.image);
    std::string program = dir.file("test.bin");
    if (!write_whole_file(program, file.data(), file.size())) {
        run.problem = "cannot write " + program;
        return run;
    }
    std::string png = dir.file("screen.png");
    run_command(std::string(SIMVM_EXECUTABLE) + " --run " + program + " --keys " + quoted(keys) +
                    " --timeout 20 --screen " + png,
                run);
    // Runs even after a failed command; read_screen keeps any problem already recorded.
    read_screen(png, run);
    return run;
}

ScreenRun run_halden(const std::string& basic, const std::string& keys) {
    ScreenRun run;
    TempDir dir;
    std::string gb;
    // Text with characters that GB2312 lacks cannot be written for halden.
    if (!utf8_to_gb2312(basic, gb)) {
        run.problem = "the program is not GB2312";
        return run;
    }
    std::string source = dir.file("test.bas"), bsc = dir.file("test.bsc");
    if (!write_whole_file(source, gb.data(), gb.size())) {
        run.problem = "cannot write " + source;
        return run;
    }
    run_command(std::string(HALDEN_EXECUTABLE) + " --compile " + source + " " + bsc, run);
    if (run.status != 0) {
        // After a failed compile, output holds halden's messages.
        run.problem = "halden does not compile it: " + run.output;
        return run;
    }
    // Cleared so that the output holds only what the run itself printed.
    run.output.clear();
    std::string png = dir.file("screen.png");
    run_command(std::string(HALDEN_EXECUTABLE) + " --run " + bsc + " --keys " + quoted(keys) +
                    " --timeout 20 --screen " + png,
                run);
    read_screen(png, run);
    return run;
}

std::string device_call(const std::string& routine, std::initializer_list<int> arguments) {
    // Arguments go to r7 first, then r6, r5, r4 and r3 in order.
    static const char* const registers[] = {"r7", "r6", "r5", "r4", "r3"};
    std::string code;
    size_t i = 0;
    for (int value : arguments)
        code += "        mov " + std::string(registers[i++]) + ", #" + std::to_string(value) + "\n";
    return code + "        call #" + routine + "\n";
}

std::string picture_difference(const PngImage& expected, const PngImage& actual) {
    if (expected.width != actual.width || expected.height != actual.height ||
        expected.channels != actual.channels)
        return "sizes differ: " + std::to_string(expected.width) + "x" +
               std::to_string(expected.height) + " and " + std::to_string(actual.width) + "x" +
               std::to_string(actual.height);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i)
        if (expected.pixels[i] != actual.pixels[i] && differing++ == 0) first = i;
    if (!differing) return "";
    // A byte index divided by the channel count gives the pixel number. With 3 channels and width
    // 160, byte 965 is pixel 321, which is x 1, y 2.
    size_t pixel = first / size_t(expected.channels);
    return std::to_string(differing) + " bytes differ, the first at x " +
           std::to_string(pixel % expected.width) + ", y " + std::to_string(pixel / expected.width);
}
