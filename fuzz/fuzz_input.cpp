#include "fuzz/fuzz_input.h"

#include <unistd.h>

#include <filesystem>

#include "platform/byte_file.h"

std::string scratch_file(const std::string& name, const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? "/dev/shm"
                                         : std::filesystem::temp_directory_path();
        base /= "quillo-fuzz-" + std::to_string(getpid());
        std::filesystem::create_directories(base);
        return base.string();
    }();
    std::string path = folder + "/" + name;
    write_whole_file(path, data, size);
    return path;
}

// fontconfig (behind simvm's console fonts) keeps its configuration in blocks
// the leak checker cannot trace to a root; a check that runs during an input
// would blame them on it. Its frames carry no frame pointers, so only the
// library's name is left in the stacks to match.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
