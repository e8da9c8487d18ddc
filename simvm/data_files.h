// The data area readers and the ten numbered files of a device program. Files
// live in the Quillo folder; every read and write is binary, values little-endian
// as they sit in the registers.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kFileCount = 10;
// Position argument of the read and write services that means "where the file is".
constexpr uint32_t kCurrentPosition = 0x7FFFFFFF;
constexpr uint32_t kFileTextLimit = 4096;

// The stream in slot n; nullptr for an empty slot or a number outside 0 … 9.
FILE* FileAt(int64_t n);
// Closes every open stream and empties the slots (a new program cannot reach
// them any more, so nothing it wrote is left unflushed).
void CloseFiles();

void ServiceDataInteger(uint32_t);  // 13 and 15
void ServiceDataString(uint32_t);   // 14
void ServiceFileOpen(uint32_t);     // 48
void ServiceFileClose(uint32_t);    // 49
void ServiceFileRead(uint32_t);     // 50
void ServiceFileWrite(uint32_t);    // 51
void ServiceFileEnd(uint32_t);      // 52
void ServiceFileLength(uint32_t);   // 53
void ServiceFilePosition(uint32_t); // 54
void ServiceFileSeek(uint32_t);     // 55
