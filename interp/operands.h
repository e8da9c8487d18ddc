// Operand decoding, in place in the image. Every reader advances the instruction
// pointer over what it reads: the hot handlers pass the dispatch loop's pointer
// (ip), the others read at g_ip. An operand that would reach outside the image or
// the variable memory ends the run: the reader sets g_status and hands out a
// scratch slot, so that the handler finishes without touching anything else.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "halden/device/handover.h"
#include "icode/intermediate_code.h"
#include "interp/interp_state.h"
#include "interp/work_budget.h"
#include "platform/byte_order.h"

extern uint8_t g_scratch[STRING_SIZE];

// Sets g_status to code unless an earlier error was set; returns g_scratch.
uint8_t* address_fault(uint8_t code);
void run_fault(uint8_t code);
// Makes base (an offset into g_vars) the current frame for the readers.
void set_frame(uint16_t base);

inline uint8_t read_byte(const uint8_t*& ip) {
    return *ip++;
}

inline uint16_t read_word(const uint8_t*& ip) {
    uint16_t w = get_le16(ip);
    ip += 2;
    return w;
}

// A code address (page, offset) as an offset into the image.
inline uint32_t read_code_address(const uint8_t*& ip) {
    uint32_t at = ip[0] * CODE_PAGE_SIZE + get_le16(ip + 1);
    ip += 3;
    return at;
}

// A number in the variable memory, as one 16-bit access on a little-endian host:
// a load then finds the store before it in flight, which two byte stores defeat.
inline int16_t get_num(const uint8_t* at) {
    if constexpr (std::endian::native != std::endian::little) return int16_t(get_le16(at));
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return int16_t(value);
}

inline void put_num(uint8_t* at, int32_t value) {
    if constexpr (std::endian::native != std::endian::little) return put_le16(at, uint16_t(value));
    uint16_t low = uint16_t(value);
    std::memcpy(at, &low, sizeof low);
}

// Global, indirect and faulty address operands, and image constants. They take
// the pointer behind w and give back the one behind the operand, so that a hot
// handler's pointer stays in a register.
struct AddressAt {
    uint8_t* target;
    const uint8_t* ip;
};
struct NumberAt {
    int16_t value;
    const uint8_t* ip;
};
AddressAt address_slow(const uint8_t* ip, uint16_t w, uint32_t size);
NumberAt number_slow(const uint8_t* ip, uint16_t w);

// The target of an address operand that starts with the word w, for an access of
// size bytes; ip is behind w. g_frameRoom is never above the 9216 bytes of
// memory, so the one compare of the fast path also rules out the marker words and
// a failed run.
inline uint8_t* address_of(const uint8_t*& ip, uint16_t w, uint32_t size) {
    if (uint32_t(w) + size <= g_frameRoom) return g_frame + w;
    AddressAt at = address_slow(ip, w, size);
    ip = at.ip;
    return at.target;
}

inline uint8_t* read_addr(const uint8_t*& ip, uint32_t size = NUMBER_SIZE) {
    uint16_t w = read_word(ip);
    return address_of(ip, w, size);
}

inline int16_t read_num(const uint8_t*& ip) {
    uint16_t w = read_word(ip);
    if (uint32_t(w) + NUMBER_SIZE <= g_frameRoom) return get_num(g_frame + w);
    if (w == MARK_IMMEDIATE) return int16_t(read_word(ip));
    NumberAt at = number_slow(ip, w);
    ip = at.ip;
    return at.value;
}

// Copies a string operand and its NUL into buffer, at most capacity - 1 text
// bytes; a variable gives at most the 31 bytes of its slot. Gives the length.
size_t read_str(const uint8_t*& ip, char* buffer, size_t capacity);

// The same readers at g_ip.
inline uint8_t read_byte() {
    return read_byte(g_ip);
}
inline uint16_t read_word() {
    return read_word(g_ip);
}
inline uint32_t read_code_address() {
    return read_code_address(g_ip);
}
inline uint8_t* read_addr(uint32_t size = NUMBER_SIZE) {
    return read_addr(g_ip, size);
}
inline int16_t read_num() {
    return read_num(g_ip);
}
inline size_t read_str(char* buffer, size_t capacity) {
    return read_str(g_ip, buffer, capacity);
}

int16_t image_number(uint32_t at);
// The NUL-terminated text at an image offset, at most capacity - 1 bytes.
size_t image_string(uint32_t at, char* buffer, size_t capacity);
// Stores a string into a 32-byte slot; longer than 31 bytes ends the run with
// code 3 and writes nothing.
void put_str(uint8_t* at, const char* text, size_t length);

// Where execution goes on at an image offset; one outside the image ends the
// run with code 9 and leaves ip as it is.
inline const uint8_t* jump_to(const uint8_t* ip, uint32_t at) {
    if (at < IMAGE_SIZE) return g_image + at;
    run_fault(STATUS_ERROR);
    return ip;
}

// Tests skip the 4-byte jump the compiler always places behind them.
constexpr uint32_t JUMP_SIZE = 4;

inline uint32_t ip_offset(const uint8_t* ip) {
    return uint32_t(ip - g_image);
}

// Lists are read item by item; an item that would start past the image ends
// the run with code 9.
inline bool list_position_ok() {
    // A stop request ends a list at its next item: a list of a few hundred
    // thousand items is one instruction, and no instruction may outlast Stop.
    if (g_runState.load(std::memory_order_relaxed) == RUN_IDLE || step_budget_spent()) return false;
    if (ip_offset(g_ip) < IMAGE_SIZE) return true;
    run_fault(STATUS_ERROR);
    return false;
}

// Decimal text of a number, with a minus sign when negative; gives the length.
size_t number_text(int16_t value, char* buffer);
// The C library's atoi on a byte string, kept to 16 bits.
int16_t text_to_number(const char* text);
