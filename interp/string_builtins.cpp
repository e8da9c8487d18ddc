// Built-in string routines: a first string goes into the first half of g_work, a
// second into the other half. Results longer than a string slot end the run with
// code 3, as the "+" operator does.
#include <cstring>

#include "interp/handlers.h"
#include "interp/operands.h"

namespace {
constexpr size_t HALF_WORK = WORK_SIZE / 2;

inline int32_t sign_of(int order) {
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Appends at most limit bytes of add (a negative limit sets none) to the string
// in the destination slot and stores the whole string back.
void append(uint8_t* d, const char* add, size_t more, int32_t limit) {
    size_t have = strnlen(reinterpret_cast<const char*>(d), MAX_STRING_TEXT);
    if (limit >= 0 && size_t(limit) < more) more = size_t(limit);
    // Tested before copying: a long image string would overlap its own source.
    if (have + more > size_t(MAX_STRING_TEXT)) {
        run_fault(STATUS_VAR_TOO_LONG);
        return;
    }
    std::memcpy(g_work, d, have);
    std::memcpy(g_work + have, add, more);
    put_str(d, g_work, have + more);
}
} // namespace

void bi_strcmp() {
    read_str(g_work, HALF_WORK);
    read_str(g_work + HALF_WORK, HALF_WORK);
    put_num(read_addr(), sign_of(std::strcmp(g_work, g_work + HALF_WORK)));
}

void bi_strncmp() {
    read_str(g_work, HALF_WORK);
    read_str(g_work + HALF_WORK, HALF_WORK);
    int32_t n = read_num();
    size_t limit = n < 0 ? HALF_WORK : size_t(n);
    put_num(read_addr(), sign_of(std::strncmp(g_work, g_work + HALF_WORK, limit)));
}

void bi_strcpy() {
    uint8_t* d = read_addr(STRING_SIZE);
    size_t length = read_str(g_work, HALF_WORK);
    put_str(d, g_work, length);
}

void bi_strcat() {
    uint8_t* d = read_addr(STRING_SIZE);
    char* add = g_work + HALF_WORK;
    size_t more = read_str(add, HALF_WORK);
    append(d, add, more, -1);
}

void bi_strncat() {
    uint8_t* d = read_addr(STRING_SIZE);
    char* add = g_work + HALF_WORK;
    size_t more = read_str(add, HALF_WORK);
    append(d, add, more, read_num());
}

void bi_strlen() {
    size_t length = read_str(g_work, HALF_WORK);
    put_num(read_addr(), int32_t(length));
}

void bi_val() {
    read_str(g_work, HALF_WORK);
    put_num(read_addr(), text_to_number(g_work));
}

// The one-byte string of N's low byte.
void bi_chr() {
    char text[2] = {char(read_num()), 0};
    put_str(read_addr(STRING_SIZE), text, text[0] ? 1 : 0);
}
