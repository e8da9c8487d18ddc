// Source text of any bytes through the whole compiler.
#include "compiler/compile_driver.h"
#include "fuzz/fuzz_input.h"
#include "platform/show_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (set_message_sink([](const std::string&) {}), true);
    (void)quiet;
    std::string source = scratch_file("source.bas", data, size);
    compile_file(source, scratch_file("out.bsc", nullptr, 0));
    return 0;
}
