// A profile file of any bytes: reads of the keys the programs use, then a write.
#include "fuzz/fuzz_input.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = scratch_file("profile.ini", data, size);
    profile_get_string(path, "FilePathHistory", "SrcPathString", "");
    profile_get_int(path, "LCD", "width", 0);
    profile_get_int(path, "MEM", "memstack", 0);
    profile_write_string(path, "FilePathHistory", "DestPathString", "x.bsc");
    profile_get_string(path, "FilePathHistory", "DestPathString", "");
    return 0;
}
