// zqasm [-l] [-I FOLDER]... SOURCE OUTPUT: assembles SOURCE into the device
// program file OUTPUT; -l also prints the listing (offsets, bytes, source lines).
// .incbin files are looked for in the source's folder, then in each -I folder.
// zqasm --dump PROGRAM: prints a device program file as disassembly.
#include "zqasm/zqasm.h"

#include "machine_code/listing.h"
#include "platform/byte_file.h"
#include "platform/command_line_help.h"
#include "platform/replacing_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {
// Printed by usage_error when the arguments fit none of the forms, and handed to
// answer_help_or_version so that --help can show it.
const char USAGE[] = "usage: zqasm [-l] [-I FOLDER]... SOURCE OUTPUT\n"
                     "       zqasm --dump PROGRAM\n"
                     "       zqasm --help | --version\n";

// Reads the whole program file and prints its disassembly to stdout; a failed read or a file that
// list_program_file refuses gives exit status 1, with the path in the message.
int dump(const char* path) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes)) {
        std::fprintf(stderr, "zqasm: cannot read %s\n", path);
        return 1;
    }
    std::string listing, error;
    if (!list_program_file(bytes.data(), bytes.size(), listing, error)) {
        std::fprintf(stderr, "zqasm: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::fputs(listing.c_str(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    // A lone argument may be --help or --version; a negative answer means it was neither, and
    // parsing goes on.
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "zqasm", USAGE);
        if (answered >= 0) return answered;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--dump") == 0)
        return argc == 3 ? dump(argv[2]) : usage_error(USAGE);
    bool listing = false;
    // Slot 0 is kept for the source's own folder and is filled in once the source path is known,
    // so that folder is searched before every -I folder.
    std::vector<std::string> folders(1);
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "-l") == 0) {
            listing = true;
        } else if (std::strcmp(argv[first], "-I") == 0 && first + 1 < argc) {
            folders.push_back(argv[++first]);
        } else {
            break;
        }
    }
    // Exactly SOURCE and OUTPUT must remain, and SOURCE may not look like an option; a bare '-'
    // still counts as a path.
    if (argc - first != 2 || (argv[first][0] == '-' && argv[first][1] != '\0'))
        return usage_error(USAGE);
    const char* sourcePath = argv[first];
    // A source named without a folder gives an empty parent path here.
    folders[0] = std::filesystem::path(sourcePath).parent_path().string();
    const char* outputPath = argv[first + 1];
    std::vector<uint8_t> bytes;
    if (!read_whole_file(sourcePath, bytes)) {
        std::fprintf(stderr, "zqasm: cannot read %s\n", sourcePath);
        return 1;
    }
    std::string source(bytes.begin(), bytes.end());
    Assembly assembly;
    if (!assemble(source, assembly, folder_resolver(folders))) {
        for (const std::string& e : assembly.errors)
            std::fprintf(stderr, "%s: %s\n", sourcePath, e.c_str());
        return 1;
    }
    // The listing goes to stdout before the output is written, so it still appears when the write
    // fails.
    if (listing) std::fputs(listing_text(assembly, source).c_str(), stdout);
    std::vector<uint8_t> file = program_file(assembly.image);
    if (!write_whole_file(outputPath, file.data(), file.size())) {
        std::fprintf(stderr, "zqasm: cannot write %s%s\n", outputPath,
                     leads_to_no_plain_file(outputPath) ? ": not a plain file" : "");
        return 1;
    }
    return 0;
}
