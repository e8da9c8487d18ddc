/*
 * Holds the operand readers' out-of-line paths: fault handling, frame setup, global and indirect
 * addresses, image constants and strings, and the number and text conversions. Any failure goes
 * through run_fault, which keeps the first code and zeroes g_frameRoom. From then on, the inline
 * readers' single compare always fails and sends every operand here, where address_slow hands out
 * the scratch slot. set_frame must be called with g_status already set, since it opens room only
 * while running.
 */
#include "interp/operands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

uint8_t g_scratch[STRING_SIZE];

void run_fault(uint8_t code) {
    // Only the first fault's code is kept.
    if (g_status == STATUS_RUNNING) g_status = code;
    g_frameRoom = 0; // every later operand takes the slow path, which sees the failure
}

uint8_t* address_fault(uint8_t code) {
    run_fault(code);
    std::memset(g_scratch, 0, sizeof g_scratch);
    return g_scratch;
}

void set_frame(uint16_t base) {
    g_frameBase = base;
    g_frame = g_vars + base;
    // With a base of 100, for example, the room is 9216 - 100 = 9116 bytes.
    g_frameRoom = g_status == STATUS_RUNNING ? VARS_SIZE - base : 0;
}

// Once the run has failed every target is the scratch slot. A frame offset past
// the memory means the frame does not fit (code 2); a global or computed one is
// a bad address (code 9).
AddressAt address_slow(const uint8_t* ip, uint16_t w, uint32_t size) {
    uint32_t base = g_frameBase;
    uint8_t code = STATUS_MEMORY_FULL;
    if (w == MARK_GLOBAL) {
        base = 0;
        w = read_word(ip);
        code = STATUS_ERROR;
    }
    uint32_t target;
    if (w != MARK_INDIRECT) {
        target = base + w;
    } else {
        // The slot is read relative to the current frame even for a global operand; the number it
        // holds is sign-extended, so -2 on a global base gives 0xFFFFFFFE, which fails the check
        // below with code 9.
        uint32_t slot = uint32_t(g_frameBase) + read_word(ip);
        if (slot > VARS_SIZE - NUMBER_SIZE) return {address_fault(STATUS_ERROR), ip};
        target = base + uint32_t(int32_t(get_num(g_vars + slot)));
        code = STATUS_ERROR;
    }
    // size is 2 or 32, so VARS_SIZE - size cannot wrap.
    if (target > VARS_SIZE - size || g_status != STATUS_RUNNING) return {address_fault(code), ip};
    return {g_vars + target, ip};
}

NumberAt number_slow(const uint8_t* ip, uint16_t w) {
    if (w == MARK_IMAGE) {
        uint32_t at = read_code_address(ip);
        return {image_number(at), ip};
    }
    AddressAt at = address_slow(ip, w, NUMBER_SIZE);
    return {get_num(at.target), at.ip};
}

int16_t image_number(uint32_t at) {
    if (at > IMAGE_SIZE - NUMBER_SIZE) {
        run_fault(STATUS_ERROR);
        return 0;
    }
    return int16_t(get_le16(g_image + at));
}

size_t image_string(uint32_t at, char* buffer, size_t capacity) {
    size_t length = 0;
    if (at >= IMAGE_SIZE) {
        run_fault(STATUS_ERROR);
    } else {
        const uint8_t* text = g_image + at;
        // The scan may run into the zero guard but stops before its last byte; at IMAGE_SIZE - 1
        // it sees at most 1024 bytes.
        size_t limit = std::min<size_t>(capacity - 1, IMAGE_SIZE + IMAGE_GUARD - at - 1);
        while (length < limit && text[length]) {
            buffer[length] = char(text[length]);
            ++length;
        }
    }
    buffer[length] = 0;
    return length;
}

size_t read_str(const uint8_t*& ip, char* buffer, size_t capacity) {
    uint16_t w = read_word(ip);
    if (w == MARK_IMAGE) return image_string(read_code_address(ip), buffer, capacity);
    const uint8_t* slot = address_of(ip, w, STRING_SIZE);
    // A string slot gives at most MAX_STRING_TEXT bytes, whatever the buffer's capacity.
    size_t limit = std::min<size_t>(capacity - 1, MAX_STRING_TEXT);
    size_t length = 0;
    while (length < limit && slot[length]) {
        buffer[length] = char(slot[length]);
        ++length;
    }
    buffer[length] = 0;
    return length;
}

void put_str(uint8_t* at, const char* text, size_t length) {
    // Longer text ends the run with code 3, and the slot is left as it was.
    if (length > size_t(MAX_STRING_TEXT)) {
        run_fault(STATUS_VAR_TOO_LONG);
        return;
    }
    std::memcpy(at, text, length);
    at[length] = 0;
}

size_t number_text(int16_t value, char* buffer) {
    // Eight bytes hold the longest result, "-32768" and its NUL.
    return size_t(std::snprintf(buffer, 8, "%d", int(value)));
}

int16_t text_to_number(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // Leading spaces and the bytes from tab through carriage return are skipped.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + (*p++ - '0');
    // Only the low 16 bits are kept: "70000" gives 70000 - 65536 = 4464, and "-1" gives
    // 0xFFFFFFFF, whose low half is -1.
    return int16_t(uint16_t(negative ? 0u - value : value));
}
