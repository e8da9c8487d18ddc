// Operand decoding, in place in the image. Every reader advances g_ip over what
// it reads. An operand that would reach outside the image or the variable memory
// ends the run: the reader sets g_status and hands out a scratch slot, so that
// the handler finishes without touching anything else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_order.h"
#include "intermediate_code.h"
#include "interp_state.h"

extern uint8_t g_scratch[STRING_SIZE];

// Sets g_status to code unless an earlier error was set; returns g_scratch.
uint8_t* address_fault(uint8_t code);
void run_fault(uint8_t code);

inline uint8_t read_byte() {
    return *g_ip++;
}

inline uint16_t read_word() {
    uint16_t w = get_le16(g_ip);
    g_ip += 2;
    return w;
}

// A code address (page, offset) as an offset into the image.
inline uint32_t read_code_address() {
    uint32_t at = g_ip[0] * CODE_PAGE_SIZE + get_le16(g_ip + 1);
    g_ip += 3;
    return at;
}

// The target of an address operand that starts with the word w, for an access of
// size bytes. Once the run has failed every target is the scratch slot. A frame
// offset past the memory means the frame does not fit (code 2); a global or
// computed one is a bad address (code 9).
inline uint8_t* address_of(uint16_t w, uint32_t size) {
    uint32_t base = g_frameBase;
    uint8_t code = STATUS_MEMORY_FULL;
    if (w == MARK_GLOBAL) {
        base = 0;
        w = read_word();
        code = STATUS_ERROR;
    }
    uint32_t target;
    if (w != MARK_INDIRECT) {
        target = base + w;
    } else {
        uint32_t slot = uint32_t(g_frameBase) + read_word();
        if (slot > VARS_SIZE - NUMBER_SIZE) return address_fault(STATUS_ERROR);
        target = base + uint32_t(int32_t(int16_t(get_le16(g_vars + slot))));
        code = STATUS_ERROR;
    }
    if (target > VARS_SIZE - size || g_status != STATUS_RUNNING) return address_fault(code);
    return g_vars + target;
}

inline uint8_t* read_addr(uint32_t size = NUMBER_SIZE) {
    return address_of(read_word(), size);
}

int16_t image_number(uint32_t at);

inline int16_t read_num() {
    uint16_t w = read_word();
    if (w == MARK_IMMEDIATE) return int16_t(read_word());
    if (w == MARK_IMAGE) return image_number(read_code_address());
    return int16_t(get_le16(address_of(w, NUMBER_SIZE)));
}

inline void put_num(uint8_t* at, int32_t value) {
    put_le16(at, uint16_t(value));
}

// Copies a string operand and its NUL into buffer, at most capacity - 1 text
// bytes; a variable gives at most the 31 bytes of its slot. Gives the length.
size_t read_str(char* buffer, size_t capacity);
// The NUL-terminated text at an image offset, at most capacity - 1 bytes.
size_t image_string(uint32_t at, char* buffer, size_t capacity);
// Stores a string into a 32-byte slot; longer than 31 bytes ends the run with
// code 3 and writes nothing.
void put_str(uint8_t* at, const char* text, size_t length);

// Continues at an image offset; one outside the image ends the run with code 9.
inline void jump_to(uint32_t at) {
    if (at < IMAGE_SIZE)
        g_ip = g_image + at;
    else
        run_fault(STATUS_ERROR);
}

// Tests skip the 4-byte jump the compiler always places behind them.
inline void skip_jump() {
    g_ip += 4;
}

inline uint32_t ip_offset() {
    return uint32_t(g_ip - g_image);
}

// Lists are read item by item; an item that would start past the image ends
// the run with code 9.
inline bool list_position_ok() {
    if (ip_offset() < IMAGE_SIZE) return true;
    run_fault(STATUS_ERROR);
    return false;
}

// Decimal text of a number, with a minus sign when negative; gives the length.
size_t number_text(int16_t value, char* buffer);
// The C library's atoi on a byte string, kept to 16 bits.
int16_t text_to_number(const char* text);
