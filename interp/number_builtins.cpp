// Built-in numeric routines.
#include "halden/device/random.h"
#include "interp/handlers.h"
#include "interp/operands.h"

namespace {
// RND's modulus when N is 0 or negative: above every value the generator gives.
constexpr uint32_t RND_WIDE = 10001;
} // namespace

// ABS(-32768) stays -32768.
void bi_abs() {
    int32_t n = read_num();
    put_num(read_addr(), n < 0 ? -n : n);
}

void bi_int() {
    int16_t n = read_num();
    put_num(read_addr(), n);
}

void bi_rnd() {
    int32_t n = read_num();
    uint32_t modulus = n > 0 ? uint32_t(n) : RND_WIDE;
    put_num(read_addr(), int32_t(rnd_next() % modulus));
}
