// The device disassembler, made from the instruction-set list: one line per
// instruction, its offset in machine memory (hex), its mnemonic and operands in
// zqasm's syntax (rN, [rN], #value, [address]; jump and call targets and
// addresses in hex; a service named by an immediate number gets its name in a
// comment, "; SVA_TICK_COUNT"). Bytes that are not an instruction as zqasm writes it (an
// opcode of no operation, a register number above 7, bits the machine ignores
// but zqasm leaves clear, an instruction cut off by the end) are listed one at a
// time as ".byte"; the listing goes on at the next byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The instruction at image[at] as text and its length; ".byte 0xNN" and 1 when
// there is none there.
std::string list_instruction(const uint8_t* image, size_t size, size_t at, uint32_t& length);

// The whole image, one line an instruction, each with its offset.
std::string list_image(const uint8_t* image, size_t size);

// A device program file ("ZQE", a zero byte, 12 header bytes, then the image):
// its image's size, then the image listed. False with a reason when the bytes
// are no program file.
bool list_program_file(const uint8_t* bytes, size_t size, std::string& listing, std::string& error);
