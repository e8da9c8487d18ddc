// Quillo: the device compiler. Quillo [-r] [-opt] SOURCE compiles a Quillo source
// through the compiler halden uses and translates its intermediate code into an
// object file for Mordo: SOURCE with ".obj" in place of its extension. A failed
// compile leaves its message, as halden shows it, in "compiler.err" in the
// temporary directory, and no object file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "compiler/source_compile.h"
#include "platform/byte_file.h"
#include "platform/command_line_help.h"
#include "platform/replacing_file.h"
#include "platform/show_message.h"
#include "platform/temp_directory.h"
#include "quillo/device_codegen.h"
#include "quillo/object_file.h"

namespace {
const char USAGE[] = "usage: Quillo [-r] [-opt] SOURCE\n"
                     "       Quillo --help | --version\n";
const char ERROR_FILE[] = "compiler.err";

std::string object_path(const std::string& source) {
    size_t dot = source.rfind('.');
    size_t slash = source.rfind('/');
    bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has_extension ? source.substr(0, dot) : source) + ".obj";
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool read_all(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

int fail(const std::string& message) {
    write_error_file(ERROR_FILE, message + "\r\n");
    std::fprintf(stderr, "Quillo: %s\n", message.c_str());
    return EXIT_FAILURE;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "Quillo", USAGE);
        if (answered >= 0) return answered;
    }
    std::string source;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-r" || a == "-opt") continue; // one code for every model; no optimiser switch
        if (!source.empty() || a.empty() || a[0] == '-') return usage_error(USAGE);
        source = a;
    }
    if (source.empty()) return usage_error(USAGE);
    remove_error_file(ERROR_FILE);
    const std::string object = object_path(source);

    // The intermediate code goes to a private file of ours.
    std::string scratch = temp_directory() + "quillo-XXXXXX";
    int fd = mkstemp(scratch.data());
    if (fd < 0) return fail("不能建立临时文件");
    close(fd);
    std::string shown;
    set_message_sink([&](const std::string& text) { shown = text; });
    CompileMessage outcome = compile_source_file(source, scratch);
    std::vector<uint8_t> bsc;
    bool read = outcome == MSG_SUCCESS && read_all(scratch, bsc);
    unlink(scratch.c_str());
    if (outcome != MSG_SUCCESS) {
        remove_saved_file(object);
        return fail(shown.empty() ? "编译失败" : shown);
    }
    if (!read) return fail("不能读取中间代码");
    DeviceCode code = generate_device_code(bsc);
    if (code.assembly.empty()) {
        remove_saved_file(object);
        return fail(code.error);
    }
    std::string text = write_object_text({base_name(source), code.assembly});
    switch (save_whole_file(object, text.data(), text.size())) {
    case SaveError::none:
        break;
    case SaveError::not_a_file:
        return fail("不能写入 " + object + "：不是普通文件");
    case SaveError::cannot_write:
        return fail("不能写入 " + object);
    }
    return EXIT_SUCCESS;
}
