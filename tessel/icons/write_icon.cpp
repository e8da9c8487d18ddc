// Writes Tessel's icon as a PNG for the desktop's icon theme:
// write_tessel_icon SIDE FILE.
#include <cstdio>
#include <cstdlib>

#include "tessel/tessel_icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_tessel_icon SIDE FILE\n");
        return 2;
    }
    // Shapes only, drawn into a picture: no display and no application object needed.
    int side = std::atoi(argv[1]);
    if (side < 16 || side > 1024 || !draw_tessel_icon(side).save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "write_tessel_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
