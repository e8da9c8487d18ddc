// simvm: the device simulator. "simvm --run PROGRAM" runs a device program
// without a window, its console on standard output.
#include "simvm/headless.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--run") == 0) return RunHeadless(argv[2]);
    std::fprintf(stderr, "usage: simvm --run PROGRAM\n");
    return 2;
}
