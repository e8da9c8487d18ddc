#include "halden/editing/editor_diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/output_capture.h"
#include "platform/paths.h"
#include "platform/temp_directory.h"

namespace {
constexpr int CHECK_LIMIT_MS = 10000;
// halden --check: 0 clean, 1 warnings, 3 refused.
constexpr int CHECK_WARNINGS = 1;
constexpr int CHECK_REFUSED = 3;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
} // namespace

int line_of_message(std::string_view text) {
    constexpr std::string_view before = "第";
    constexpr std::string_view after = "行:";
    if (text.substr(0, before.size()) != before) return 0;
    size_t i = before.size();
    int line = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && line < 10000000)
        line = line * 10 + (text[i++] - '0');
    return text.substr(i, after.size()) == after ? line : 0;
}

EditorDiagnostics diagnose_for_editor(std::string_view bytes) {
    EditorDiagnostics result;
    // The checker reads a file: a private one that is gone afterwards.
    std::string path = temp_directory() + "halden-edit-XXXXXX.bas";
    int fd = mkstemps(path.data(), 4);
    if (fd < 0) return result;
    bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    CapturedRun run;
    // halden lies beside the program, or in the build tree's bin/ beside tests/.
    std::string checker = join_path(executable_directory(), "halden");
    if (access(checker.c_str(), X_OK) != 0)
        checker = join_path(executable_directory(), "../bin/halden");
    if (written) run = run_for_output(checker, {"halden", "--check", path}, CHECK_LIMIT_MS);
    std::remove(path.c_str());
    std::vector<std::string> lines = lines_of(run.output);
    if (run.status == CHECK_REFUSED && !lines.empty()) {
        EditorProblem error{ProblemKind::error,
                            line_of_message(lines[0]),
                            -1,
                            0,
                            lines[0],
                            lines.size() > 1 ? lines[1] : std::string()};
        result.problems.push_back(error);
        return result;
    }
    result.compiled = run.status == 0 || run.status == CHECK_WARNINGS;
    if (run.status == CHECK_WARNINGS)
        for (const std::string& line : lines)
            result.problems.push_back(
                {ProblemKind::warning, line_of_message(line), -1, 0, line, {}});
    return result;
}
