// An error file of any bytes, as a tool may leave it, read as the build reads it.
#include <unistd.h>

#include "fuzz/fuzz_input.h"
#include "platform/gb2312.h"
#include "ventra/error_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ErrorFile file = read_error_file(scratch_file("compiler.err", data, size), getuid());
    gb2312_to_utf8_lossy(file.text);
    return 0;
}
