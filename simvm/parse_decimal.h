// Decimal text as the C library's "%ld" and "atoi" read it: leading blanks, an
// optional sign, digits. False when no digit follows; the value wraps at 32 bits.
#pragma once

#include <cstdint>

bool ParseDecimal(const uint8_t* text, uint32_t length, int32_t& value);
