// The calendar time, in place of the C runtime's time service.
#pragma once

#include <cstdint>
#include <ctime>

// Seconds since 1970-01-01 00:00 UTC.
inline uint32_t calendar_time_seconds() {
    return uint32_t(std::time(nullptr));
}
