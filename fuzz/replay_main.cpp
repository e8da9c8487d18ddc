// Outside a fuzzing build a target is this program: it runs every file of the
// folders (or the files) it is given once through the target, so the seeds and
// every saved finding stay tests of the ordinary suite.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/byte_file.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<fs::path> inputs;
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            for (const auto& entry : fs::recursive_directory_iterator(argv[i], error))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (fs::is_regular_file(argv[i], error)) {
            inputs.push_back(argv[i]);
        }
        for (const fs::path& input : inputs) {
            std::vector<uint8_t> bytes;
            if (!read_whole_file(input.string(), bytes)) {
                std::fprintf(stderr, "cannot read %s\n", input.c_str());
                return 1;
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
