// Quillo: the device compiler. Quillo [-r] [-opt] SOURCE compiles a Quillo source
// through the compiler halden uses and translates its intermediate code into an
// object file for Mordo: SOURCE with ".obj" in place of its extension. A failed
// compile leaves its message, as halden shows it, in "compiler.err" in the
// temporary directory (with halden's detail line under it), and no object file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "compiler/compile_detail.h"
#include "compiler/source_compile.h"
#include "platform/byte_file.h"
#include "platform/command_line_help.h"
#include "platform/gb2312.h"
#include "platform/replacing_file.h"
#include "platform/show_message.h"
#include "platform/temp_directory.h"
#include "quillo/device_codegen.h"
#include "quillo/line_labels.h"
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

// A refused source gets halden's detail line ("QUIT 是保留字...") under the
// message, which stays the first line as readers of the file expect it.
int fail(const std::string& message, const std::string& detail = {}) {
    std::string text = message + "\r\n", gb2312;
    // The file is GB2312; a detail that has no such form is left out rather than
    // turning the whole file into another code.
    if (!detail.empty() && utf8_to_gb2312(detail, gb2312)) text += detail + "\r\n";
    write_error_file(ERROR_FILE, text);
    std::fprintf(stderr, "Quillo: %s\n", message.c_str());
    if (!detail.empty()) std::fprintf(stderr, "Quillo: %s\n", detail.c_str());
    return EXIT_FAILURE;
}

// A malformed command line: status 2 and the usage, with the reason in
// "compiler.err" as for any failure, so that a caller reading only that file
// (Ventra) sees the compile fail.
int refuse(const std::string& reason) {
    write_error_file(ERROR_FILE, "命令行有误：" + reason + "\r\n");
    std::fprintf(stderr, "Quillo: %s\n", reason.c_str());
    return usage_error(USAGE);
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
        if (a.empty()) return refuse("参数为空");
        if (a[0] == '-') return refuse("不认识的选项 " + a + "（文件名不能以“-”开头）");
        if (!source.empty()) return refuse("多余的参数 " + a);
        source = a;
    }
    if (source.empty()) return refuse("缺少源文件");
    remove_error_file(ERROR_FILE);
    const std::string object = object_path(source);

    // The intermediate code, and the line table the compiler writes beside it, go
    // to a private folder of ours that goes with everything in it. The file is
    // named after the source, as halden names it, since the name is kept in the
    // image.
    std::string scratch_folder = temp_directory() + "quillo-XXXXXX";
    if (!mkdtemp(scratch_folder.data())) return fail("不能建立临时文件");
    std::string name = base_name(source);
    name = name.substr(0, name.find('.'));
    if (name.size() > 200) name.clear(); // room for ".bsc" within a file name
    const std::string scratch = scratch_folder + "/" + (name.empty() ? "quillo" : name) + ".bsc";
    std::string shown;
    set_message_sink([&](const std::string& text) { shown = text; });
    CompileMessage outcome = compile_source_file(source, scratch);
    std::vector<uint8_t> bsc;
    bool read = outcome == MSG_SUCCESS && read_all(scratch, bsc);
    std::error_code ignored;
    std::filesystem::remove_all(scratch_folder, ignored);
    if (outcome != MSG_SUCCESS) {
        remove_saved_file(object);
        return fail(shown.empty() ? "编译失败" : shown, last_compile_detail());
    }
    if (!read) return fail("不能读取中间代码");
    DeviceCode code = generate_device_code(bsc);
    if (code.assembly.empty()) {
        remove_saved_file(object);
        return fail(code.error);
    }
    ObjectFile object_file{base_name(source), {}, code.assembly};
    for (const ObjectLine& row : object_lines(bsc, g_lineTable.marks))
        object_file.lines.push_back({row.label, row.line});
    std::string text = write_object_text(object_file);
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
