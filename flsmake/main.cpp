#include "flsmake/fls_maker.h"

int main(int argc, char** argv) {
    return flsmake_main(argc, argv);
}
