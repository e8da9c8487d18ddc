// flsmake: the function library splitter. Its documented forms keep their own
// usage line (fls_maker.cpp); --help, --version and unknown long options are
// answered as every program of the suite answers them.
#include "flsmake/fls_maker.h"
#include "platform/command_line_help.h"

#include <cstring>

namespace {
const char USAGE[] = "usage: flsmake [-d] libfilename flsfilename\n"
                     "       flsmake --help | --version\n";
} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "flsmake", USAGE);
        if (answered >= 0) return answered;
    }
    // Long options are the suite's; every other command line is flsmake's own.
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) return usage_error(USAGE);
    return flsmake_main(argc, argv);
}
