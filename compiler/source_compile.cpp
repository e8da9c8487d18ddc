#include "compiler/source_compile.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "compiler/compile_detail.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_messages.h"
#include "compiler/line_table.h"
#include "compiler/source_encoding.h"
#include "compiler/symbol_file.h"
#include "platform/byte_file.h"
#include "platform/replacing_file.h"
#include "platform/show_message.h"
#include "platform/temp_directory.h"

namespace {
// Writes the text to a new file only this user can read; its path, or empty.
std::string write_private_copy(const std::string& text) {
    std::string path = temp_directory() + "halden-XXXXXX.bas";
    int fd = mkstemps(path.data(), 4);
    if (fd < 0) return {};
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    bool ok = close(fd) == 0 && written == text.size();
    if (!ok) {
        std::remove(path.c_str());
        return {};
    }
    return path;
}

// The line table and the symbol file go beside a written .bsc; those that no
// longer have their .bsc go with it (a stale one would be refused when loaded
// all the same).
void keep_side_file(const std::string& output_path, const std::string& path, CompileMessage outcome,
                    const std::string& text) {
    if (outcome == MSG_SUCCESS) {
        if (write_whole_file(path, text.data(), text.size())) return;
    } else {
        // Looked at, not opened: a FIFO given as the destination would block.
        struct stat bsc;
        if (stat(output_path.c_str(), &bsc) == 0 && S_ISREG(bsc.st_mode) && bsc.st_size > 0) return;
    }
    remove_saved_file(path);
}

// bytes holds the source as read, or nothing when it could not be read.
CompileMessage compile_either_code(const std::string& source_path, const std::string& output_path,
                                   const std::optional<std::vector<uint8_t>>& bytes) {
    // An unreadable source is the compiler's to report.
    if (source_path.empty() || !bytes) return compile_file(source_path, output_path);
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (source_encoding(text) == SourceEncoding::gb2312)
        return compile_file(source_path, output_path);
    std::string gb2312;
    SourceProblem problem;
    if (!utf8_source_to_gb2312(text, gb2312, problem)) {
        // A destination the compiler refuses is reported as it reports it.
        if (program_name_of(output_path).empty()) return compile_file(source_path, output_path);
        // As after any failed compile, no earlier program is left to be run.
        write_whole_file(output_path, "", 0);
        show_message(source_problem_text(problem));
        return MSG_CANNOT_OPEN_SOURCE;
    }
    std::string copy = write_private_copy(gb2312);
    if (copy.empty()) {
        report_message(MSG_CANNOT_OPEN_SOURCE, 0);
        return MSG_CANNOT_OPEN_SOURCE;
    }
    CompileMessage outcome = compile_file(copy, output_path);
    std::remove(copy.c_str());
    return outcome;
}
} // namespace

CompileMessage compile_source_file(const std::string& source_path, const std::string& output_path) {
    clear_compile_detail();
    // The table names the source by the bytes read before the compile: should the
    // file change meanwhile, the .bsc no longer matches it and is compiled again.
    std::optional<std::vector<uint8_t>> bytes(std::in_place);
    if (source_path.empty() || !read_whole_file(source_path, *bytes)) bytes.reset();
    CompileMessage outcome = compile_either_code(source_path, output_path, bytes);
    if (bytes) {
        g_lineTable.source_path = recorded_source_path(source_path);
        g_lineTable.source_size = uint32_t(bytes->size());
        g_lineTable.source_checksum = bsc_checksum(bytes->data(), bytes->size());
    }
    if (!program_name_of(output_path).empty()) {
        const bool success = outcome == MSG_SUCCESS;
        keep_side_file(output_path, line_table_path(output_path), outcome,
                       success ? line_table_text(g_lineTable) : std::string());
        keep_side_file(output_path, symbol_file_path(output_path), outcome,
                       success ? symbol_file_text(g_symbolTable) : std::string());
    }
    return outcome;
}
