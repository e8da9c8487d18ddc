// The counted memory block manager ("MEM VCT"): every buffer that belongs to a
// device program is taken here, so that blocks given back twice, or still held
// when the program ends, are noticed.
#pragma once

#include <cstdint>

constexpr int32_t kMemVctSlots = 32768;
constexpr uint32_t kMemVctDefaultLimit = 0x4000000;

// Reads the size limit from "..\Sim.ini" and allocates the slot tables.
bool MemVctInit();
// A block of size bytes, or nullptr when refused (too large, no slot, no heap).
void* MemAlloc(uint32_t size);
// Gives a block back; a block that was never handed out shows a message.
void MemFree(void* block);
// Gives the tables back and reports blocks still held.
void MemVctRelease();

// For tests and diagnostics.
int32_t MemVctCount();
void* MemVctSlot(int32_t slot);
uint32_t MemVctLimit();
