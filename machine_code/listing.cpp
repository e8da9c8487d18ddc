/*
 * Turns device machine code back into zqasm text. decode reads one instruction through the
 * operation table, checks that its bytes fit its length and are as zqasm writes them, and renders
 * operands with operand, number and hex. list_instruction falls back to one .byte, list_image
 * walks the image by the returned lengths, and list_program_file strips the 16-byte header first.
 */
#include "machine_code/listing.h"

#include "machine_code/instruction_set.h"
#include "machine_code/services.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kProgramHeaderSize = 16;

// Little-endian: the bytes 01 02 03 04 read as 0x04030201.
uint32_t load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// At least six hex digits: 0x1234 shows as 0x001234.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", unsigned(value));
    return text;
}

// A value as it is most likely meant: small numbers in decimal (negative ones
// with their sign), the rest in hex.
std::string number(uint32_t value) {
    // Examples: 0xFFFF shows 65535, 0xFFFFFFFF shows -1 and 0x10000 shows 0x10000. 0xFFFF0000 is
    // -65536, not above -0x10000, so it shows 0xFFFF0000.
    int32_t signed_value = int32_t(value);
    if (value < 0x10000) return std::to_string(value);
    if (signed_value < 0 && signed_value > -0x10000) return std::to_string(signed_value);
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(value));
    return text;
}

// An operand field in mode 0 to 3, or false when zqasm would not have written
// it so (a register field is its number and three zero bytes). Targets are
// code offsets, shown in hex.
bool operand(uint32_t mode, const uint8_t* field, bool target, std::string& text) {
    uint32_t value = load32(field);
    char buffer[32];
    switch (mode) {
    case ModeRegister:
    case ModeIndirect:
        // Any value above 7 fails, so a register field with nonzero upper bytes is rejected too.
        if (value > 7) return false;
        std::snprintf(buffer, sizeof buffer, mode == ModeIndirect ? "[r%u]" : "r%u",
                      unsigned(value));
        break;
    case ModeImmediate:
        std::snprintf(buffer, sizeof buffer, "#%s", (target ? hex(value) : number(value)).c_str());
        break;
    case ModeDirect:
        std::snprintf(buffer, sizeof buffer, "[%s]", hex(value).c_str());
        break;
    default:
        return false;
    }
    text = buffer;
    return true;
}

std::string type_suffix(uint32_t type) {
    char buffer[16];
    if (type < std::size(g_typeNames))
        std::snprintf(buffer, sizeof buffer, ".%s", std::string(g_typeNames[type]).c_str());
    else
        std::snprintf(buffer, sizeof buffer, ".t%u", unsigned(type));
    // U32 is the default type and takes no suffix; 2 gives .u8 and 9 gives .t9.
    return type == TypeU32 ? std::string() : std::string(buffer);
}

// Service numbers are matched against the X-macro lists of services.h; an unmatched number adds no
// comment.
std::string service_comment(uint32_t number, bool groupA) {
#define ZQ_SERVICE_A_NAME(n, name, handler)                                                        \
    if (groupA && number == n) return "  ; SVA_" #name;
#define ZQ_SERVICE_B_NAME(n, name, handler)                                                        \
    if (!groupA && number == n) return "  ; SVB_" #name;
    ZQ_SERVICES_A(ZQ_SERVICE_A_NAME)
    ZQ_SERVICES_B(ZQ_SERVICE_B_NAME)
#undef ZQ_SERVICE_A_NAME
#undef ZQ_SERVICE_B_NAME
    return "";
}

bool decode(const uint8_t* ins, size_t room, std::string& text) {
    const OperationInfo& info = operation_info(ins[0]);
    uint32_t low = ins[0] & 15;
    // The room check comes before any operand is read, so an instruction cut off by the end of the
    // image fails here.
    if (!info.name || room < info.size) return false;
    std::string name(nth_mnemonic(info, 0));
    // Jumps, calls and conditional jumps take a code offset.
    bool target = info.layout == InstructionLayout::Conditional || ins[0] >> 4 == OpJump ||
                  ins[0] >> 4 == OpCall;
    switch (info.layout) {
    case InstructionLayout::Short:
        if (low != 0) return false;
        text = name;
        return true;
    case InstructionLayout::One: {
        // Mode 15 reads as all only for operations with the 'a' option, and only with a zero
        // operand field.
        if (low == kModeAllRegisters && info.all) {
            if (load32(ins + 1) != 0) return false;
            text = name + " all";
            return true;
        }
        std::string a;
        if (!operand(low, ins + 1, target, a)) return false;
        text = name + " " + a;
        return true;
    }
    case InstructionLayout::Conditional: {
        std::string a;
        // The low three bits pick the condition mnemonic; the mode byte goes to operand, which
        // rejects modes above 3.
        if (low > 7 || !operand(ins[1], ins + 2, target, a)) return false;
        text = std::string(nth_mnemonic(info, low)) + " " + a;
        return true;
    }
    case InstructionLayout::Two: {
        if (!info.typed && low != 0) return false;
        // The mode byte packs the operation in bits 7-4 and the two operand modes in bits 3-2 and
        // 1-0. For example, 0x16 on Arith is sub, with an indirect first operand and an immediate
        // second.
        uint32_t sub = ins[1] >> 4;
        if (sub >= mnemonic_count(info)) return false;
        std::string a, b;
        if (!operand(ins[1] >> 2 & 3, ins + 2, false, a) || !operand(ins[1] & 3, ins + 6, false, b))
            return false;
        text = std::string(nth_mnemonic(info, sub)) + (info.typed ? type_suffix(low) : "") + " " +
               a + ", " + b;
        // A service named by an immediate gets its name.
        uint32_t group = ins[0] >> 4;
        // Group A names the service by its second operand, group B by its first.
        if (group == OpServiceA && (ins[1] & 3) == ModeImmediate)
            text += service_comment(load32(ins + 6), true);
        if (group == OpServiceB && (ins[1] >> 2 & 3) == ModeImmediate)
            text += service_comment(load32(ins + 2), false);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::string list_instruction(const uint8_t* image, size_t size, size_t at, uint32_t& length) {
    std::string text;
    if (at < size && decode(image + at, size - at, text)) {
        length = operation_info(image[at]).size;
        return text;
    }
    // Undecodable bytes advance one at a time, so decoding picks up again at the next byte.
    length = 1;
    char byte[16];
    std::snprintf(byte, sizeof byte, ".byte 0x%02X", at < size ? unsigned(image[at]) : 0u);
    return byte;
}

std::string list_image(const uint8_t* image, size_t size) {
    std::string out;
    char address[16];
    for (size_t at = 0; at < size;) {
        uint32_t length;
        std::string text = list_instruction(image, size, at, length);
        std::snprintf(address, sizeof address, "%06X  ", unsigned(at));
        out += address + text + "\n";
        at += length;
    }
    return out;
}

bool list_program_file(const uint8_t* bytes, size_t size, std::string& listing,
                       std::string& error) {
    // The four compared bytes are the three letters and the string's terminating zero; a 16-byte
    // file lists an empty image.
    if (size < kProgramHeaderSize || std::memcmp(bytes, "ZQE", 4) != 0) {
        error = "not a device program (no \"ZQE\" header)";
        return false;
    }
    const uint8_t* image = bytes + kProgramHeaderSize;
    size_t imageSize = size - kProgramHeaderSize;
    listing = "image    " + std::to_string(imageSize) + " bytes\n" + list_image(image, imageSize);
    return true;
}
