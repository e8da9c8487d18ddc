// Mordo: the device linker. Mordo [-r|-ck] OBJECT TARGET links an object file of
// Quillo with the device runtime into a device program for the simulator. A
// failure leaves its reason in "linker.err" in the temporary directory.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "mordo/link.h"
#include "platform/command_line_help.h"
#include "platform/replacing_file.h"
#include "quillo/object_file.h"

namespace {
const char USAGE[] = "usage: Mordo [-r|-ck] OBJECT TARGET\n"
                     "       Mordo --help | --version\n";
const char ERROR_FILE[] = "linker.err";

int fail(const std::string& message) {
    write_error_file(ERROR_FILE, message + (message.back() == '\n' ? "" : "\n"));
    std::fprintf(stderr, "Mordo: %s%s", message.c_str(), message.back() == '\n' ? "" : "\n");
    return EXIT_FAILURE;
}

// A malformed command line: status 2 and the usage, with the reason in
// "linker.err" as for any failure, so that a caller reading only that file
// (Ventra) sees the link fail.
int refuse(const std::string& reason) {
    write_error_file(ERROR_FILE, "命令行有误：" + reason + "\n");
    std::fprintf(stderr, "Mordo: %s\n", reason.c_str());
    return usage_error(USAGE);
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "Mordo", USAGE);
        if (answered >= 0) return answered;
    }
    std::string model, object, target;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "-r" || a == "-ck") && model.empty() && object.empty())
            model = a;
        else if (a.empty())
            return refuse("参数为空");
        else if (a[0] == '-')
            return refuse("不认识的选项 " + a + "（文件名不能以“-”开头）");
        else if (object.empty())
            object = a;
        else if (target.empty())
            target = a;
        else
            return refuse("多余的参数 " + a);
    }
    if (object.empty()) return refuse("缺少目标文件");
    if (target.empty()) return refuse("缺少要生成的程序名");
    remove_error_file(ERROR_FILE);
    if (!model.empty())
        return fail(std::string("不能为") + (model == "-r" ? "T510" : "T530/T560") +
                    "连接：没有这种机型的程序格式，只能为模拟器连接。");
    std::string text;
    FILE* in = std::fopen(object.c_str(), "rb");
    if (!in) return fail("不能打开目标文件 " + object);
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, n);
    std::fclose(in);
    LinkResult linked = link_object(text);
    if (linked.program.empty()) return fail(linked.error);
    switch (save_whole_file(target, linked.program.data(), linked.program.size())) {
    case SaveError::none:
        break;
    case SaveError::not_a_file:
        return fail("不能写入 " + target + "：不是普通文件");
    case SaveError::cannot_write:
        return fail("不能写入 " + target);
    }
    // The line table beside the program; without one simvm names no line. A
    // table that cannot be written costs only that.
    const std::string lines_path = ProgramLinesPath(target);
    if (linked.lines.Marks.empty()) {
        remove_saved_file(lines_path);
    } else {
        const std::string lines = ProgramLinesText(linked.lines);
        if (save_whole_file(lines_path, lines.data(), lines.size()) != SaveError::none)
            std::fprintf(stderr, "Mordo: 不能写入 %s\n", lines_path.c_str());
    }
    return EXIT_SUCCESS;
}
