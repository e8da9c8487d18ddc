// Outside a fuzzing build a target is this program: it runs every file of the
// folders (or the files) it is given once through the target, so the seeds and
// every saved finding stay tests of the ordinary suite.
//   fuzz_NAME [--limit-ms N] FOLDER-OR-FILE...
// With --limit-ms an input that takes longer than N milliseconds fails the run:
// several findings were inputs that took seconds, and a replay that only
// finished them would not notice their slowness coming back.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/byte_file.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;
    int first = 1;
    long limitMs = 0;
    if (argc > 2 && std::strcmp(argv[1], "--limit-ms") == 0) {
        limitMs = std::strtol(argv[2], nullptr, 10);
        first = 3;
    }
    int replayed = 0;
    int tooSlow = 0;
    for (int i = first; i < argc; ++i) {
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
            const Clock::time_point start = Clock::now();
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            const long ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            if (limitMs > 0 && ms > limitMs) {
                std::fprintf(stderr, "%s took %ld ms, over the limit of %ld ms\n", input.c_str(),
                             ms, limitMs);
                ++tooSlow;
            }
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return replayed > 0 && tooSlow == 0 ? 0 : 1;
}
