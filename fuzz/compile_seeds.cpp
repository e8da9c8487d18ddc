// Compiles Quillo sources into .bsc seeds for the interpreter's fuzz target:
//   compile_seeds OUTPUT_FOLDER SOURCE...
#include <cstdio>
#include <filesystem>

#include "compiler/compile_driver.h"
#include "platform/show_message.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: compile_seeds OUTPUT_FOLDER SOURCE...\n");
        return 2;
    }
    set_message_sink([](const std::string&) {});
    std::filesystem::create_directories(argv[1]);
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path source = argv[i];
        std::filesystem::path output = std::filesystem::path(argv[1]) / source.stem();
        compile_file(source.string(), output.string() + ".bsc");
    }
    return 0;
}
