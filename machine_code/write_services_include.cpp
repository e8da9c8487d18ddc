// write_services_include FILE: writes the include file of the services' names
// for device assembly, at build time.
#include "machine_code/service_constants.h"
#include "platform/byte_file.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_services_include FILE\n");
        return 2;
    }
    std::string text = services_include_text();
    if (!write_whole_file(argv[1], text.data(), text.size())) {
        std::fprintf(stderr, "write_services_include: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
