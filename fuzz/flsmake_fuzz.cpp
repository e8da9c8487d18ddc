// A function library of any bytes through the indexer and both encodings.
#include "flsmake/fls_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> text(data, data + size);
    FlsIndex index;
    if (index_library(text, index)) {
        encode_fls(index, false);
        encode_fls(index, true);
    }
    return 0;
}
