/*
 * Skips leading blanks, reads an optional sign and then the decimal digits, stopping at the first
 * other byte.
 */
#include "simvm/parse_decimal.h"

bool ParseDecimal(const uint8_t* text, uint32_t length, int32_t& value) {
    uint32_t i = 0;
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= length || text[i] < '0' || text[i] > '9') return false;
    uint32_t v = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9')
        v = v * 10 + uint32_t(text[i++] - '0');
    // Negation and overflow both wrap modulo 2^32, so "-5" gives 0u - 5, which reads back as -5.
    value = int32_t(negative ? 0u - v : v);
    return true;
}
