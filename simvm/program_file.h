// The device program file ("ZQE" and a zero byte, 12 header bytes, then the
// machine image) and the machine built from it.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kProgramHeaderSize = 16;
// Room above the image: the stack starts near the top and grows down.
constexpr uint32_t kMachineExtraMemory = 1010;

constexpr uint32_t kShiftKey = 0x10;

// Reads and checks a device program file (a native path) and sets the machine up.
bool LoadProgram(const std::string& path);
// 0 on success, -1 when memory is refused. registers may be nullptr (all zero).
int SetupMachine(uint32_t memorySize, const uint8_t* image, const uint32_t* registers,
                 uint32_t imageLength);
void ReleaseMachine();
