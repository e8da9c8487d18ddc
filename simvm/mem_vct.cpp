#include "simvm/mem_vct.h"

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <cstdlib>

namespace {
void** BlockAddresses = nullptr;
uint32_t* BlockSizes = nullptr;
int32_t BlockCount = 0;
uint32_t SizeLimit = kMemVctDefaultLimit;
} // namespace

bool MemVctInit() {
    // The limit is an unsigned 32-bit value; a larger or negative number in the
    // file keeps its low 32 bits, as the profile reader of the device tools does.
    SizeLimit = uint32_t(
        profile_get_int(native_path("..\\Sim.ini"), "MEM", "memstack", kMemVctDefaultLimit));
    BlockCount = 0;
    BlockAddresses = static_cast<void**>(std::calloc(kMemVctSlots, sizeof(void*)));
    BlockSizes = static_cast<uint32_t*>(std::calloc(kMemVctSlots, sizeof(uint32_t)));
    if (!BlockAddresses || !BlockSizes) {
        std::free(BlockAddresses);
        std::free(BlockSizes);
        BlockAddresses = nullptr;
        BlockSizes = nullptr;
        return false;
    }
    return true;
}

void* MemAlloc(uint32_t size) {
    if (!BlockAddresses || BlockCount > kMemVctSlots - 1) return nullptr;
    if (size >= SizeLimit) return nullptr;
    void* block = std::malloc(size ? size : 1);
    if (!block) return nullptr;
    BlockAddresses[BlockCount] = block;
    BlockSizes[BlockCount] = size;
    ++BlockCount;
    return block;
}

void MemFree(void* block) {
    for (int32_t i = 0; i < BlockCount; ++i) {
        if (BlockAddresses[i] != block) continue;
        std::free(block);
        // Slot order carries no meaning: the last slot fills the gap.
        --BlockCount;
        BlockAddresses[i] = BlockAddresses[BlockCount];
        BlockSizes[i] = BlockSizes[BlockCount];
        return;
    }
    show_message_box("MEM VCT release memory error!");
}

void MemVctRelease() {
    bool leaked = BlockCount != 0;
    // Blocks still held are freed too: nothing can reach them once the tables go.
    for (int32_t i = 0; i < BlockCount; ++i)
        std::free(BlockAddresses[i]);
    std::free(BlockAddresses);
    std::free(BlockSizes);
    BlockAddresses = nullptr;
    BlockSizes = nullptr;
    BlockCount = 0;
    if (leaked) show_message_box("MEM VCT has res leak!");
}

int32_t MemVctCount() {
    return BlockCount;
}

void* MemVctSlot(int32_t slot) {
    return BlockAddresses && slot >= 0 && slot < BlockCount ? BlockAddresses[slot] : nullptr;
}

uint32_t MemVctLimit() {
    return SizeLimit;
}
