// The disassembler of intermediate code, made from the opcode and built-in lists:
// the .bsc header's fields, then one line per instruction (address, mnemonic,
// operands by kind), then the data behind the code.
//
// Operands: L<n> a slot of the current frame (a local variable or a temporary:
// the file does not say where the variables end), G<n> a global slot, [L<n>]
// and G[L<n>] a slot whose offset is held in L<n>, #<n> an immediate number,
// K@<addr> a constant in the image, @<addr> a code address (hex), num and str
// the type words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The whole .bsc file.
std::string list_bsc(const uint8_t* bytes, size_t size);
// Instructions only, one line each, from the start of code to its end; origin
// is the image offset of code[0]. Lines carry no address when addresses is false.
std::string list_code(const uint8_t* code, size_t size, uint32_t origin, bool addresses = true);
