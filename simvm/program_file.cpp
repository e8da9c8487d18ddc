/*
 * Loads a device program file and builds the machine from it. LoadProgram reads the whole file
 * into a managed block and rejects files that are too short or lack the signature. It then hands
 * the image behind the header to SetupMachine, which allocates zeroed machine memory, creates the
 * string table and copies the image to address 0. ReleaseMachine undoes this, and SetupMachine
 * calls it first whenever a machine already exists.
 */
#include "simvm/program_file.h"

#include "platform/byte_file.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "simvm/console.h"
#include "simvm/machine.h"
#include "simvm/machine_loop.h"
#include "simvm/machine_state.h"
#include "simvm/mem_vct.h"
#include "simvm/string_table.h"

#include <cstdio>
#include <cstring>

namespace {
// The largest file whose machine memory still has a signed 32-bit size.
constexpr long kLargestProgram = INT32_MAX - long(kMachineExtraMemory);
} // namespace

namespace {
// Why the load failed, one line on standard error beside the message box.
bool LoadFailed(const std::string& path, const char* reason) {
    std::fprintf(stderr, "simvm: cannot load %s: %s\n", path.c_str(), reason);
    return false;
}
} // namespace

bool LoadProgram(const std::string& path) {
    ByteFile file;
    if (!file.open_read(path)) return LoadFailed(path, read_error_text(file.read_error()));
    long length = file.size();
    if (length < 0) return LoadFailed(path, read_error_text(ReadError::unreadable));
    // This bound keeps f + kMachineExtraMemory within a signed 32-bit size.
    if (length > kLargestProgram) return LoadFailed(path, read_error_text(ReadError::too_large));
    uint32_t f = uint32_t(length);
    auto* bytes = static_cast<uint8_t*>(MemAlloc(f));
    if (!bytes) return LoadFailed(path, "no memory for it");
    if (!file.read(bytes, f)) {
        MemFree(bytes);
        return LoadFailed(path, read_error_text(ReadError::unreadable));
    }
    file.close();

    // A file too short for its header has no image, so it is no program either.
    if (f < kProgramHeaderSize || std::memcmp(bytes, "ZQE", 4) != 0) {
        show_message_box("打开文件失败！请确认所打开的文件是否为有效的ZQ程序文件。",
                         "文件类型错误");
        MemFree(bytes);
        return false;
    }
    ConsoleClearHome();
    uint32_t registers[8] = {};
    // Example: a 100-byte file gives 1110 bytes of memory, an 84-byte image at 0, and a stack
    // register of 1102, eight bytes below the top.
    registers[RegSp] = f + 1002;
    registers[3] = f + 2;
    int result = SetupMachine(f + kMachineExtraMemory, bytes + kProgramHeaderSize, registers,
                              f - kProgramHeaderSize);
    // SetupMachine has already copied the image, so the file's bytes can go.
    MemFree(bytes);
    return result == 0 || LoadFailed(path, "no memory for its machine");
}

int SetupMachine(uint32_t memorySize, const uint8_t* image, const uint32_t* registers,
                 uint32_t imageLength) {
    // The earlier machine's memory and strings are released before new ones are made.
    if (Machine.Memory || Machine.Strings) ReleaseMachine();
    if (imageLength > memorySize) return -1;
    ResetMachineState();
    auto* memory = static_cast<uint8_t*>(MemAlloc(memorySize));
    if (!memory) return -1;
    // Zeroed, so everything above the image starts at 0.
    std::memset(memory, 0, memorySize);
    Machine.Memory = memory;
    Machine.MemorySize = memorySize;
    if (!CreateStringTable()) {
        // This also frees the memory just set.
        ReleaseMachine();
        return -1;
    }
    for (int i = 0; i < 8; ++i)
        Machine.InitialR[i] = registers ? registers[i] : 0;
    if (imageLength) std::memcpy(memory, image, imageLength);
    ResetMachine();
    // Holding the key down shows a host address in a message box.
    if (key_is_down(kShiftKey)) {
        char text[48];
        std::snprintf(text, sizeof text, "STACK START:%lx",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(memory + 1000)));
        show_message_box(text, "debug");
    }
    return 0;
}

void ReleaseMachine() {
    if (Machine.Memory) MemFree(Machine.Memory);
    Machine.Memory = nullptr;
    Machine.MemorySize = 0;
    ResetMachine();
    ReleaseStringTable();
}
