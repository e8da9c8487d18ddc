// What every fuzz target shares: the entry point libFuzzer calls, and a scratch
// file for loaders that take a path rather than bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Writes the bytes to a scratch file of this process (in /dev/shm where there is
// one) and gives its path; the same path for the same name within a run.
std::string scratch_file(const std::string& name, const uint8_t* data, size_t size);
