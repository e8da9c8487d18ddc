// The device runtime's assembly sources, embedded at build time (runtime/core
// and runtime/screen), in the order they are assembled.
#pragma once

#include <cstddef>

struct RuntimeSource {
    const char* name;
    const char* text;
};

extern const RuntimeSource g_runtimeSources[];
extern const size_t g_runtimeSourceCount;
