// READ and RESTORE through the current DATA pointer. A DATA item is a type byte
// (0 number, 1 string) followed by a 16-bit number or a NUL-terminated text.
#include "interp/handlers.h"
#include "interp/operands.h"

namespace {
constexpr uint8_t ITEM_NUMBER = 0;
constexpr uint8_t ITEM_STRING = 1;
constexpr size_t HALF_WORK = WORK_SIZE / 2;

// Reads one item into d; false when the run ends.
bool read_item(bool numeric, uint8_t* d) {
    DataPointer& pointer = g_dataPtrs[g_dataTop];
    if (pointer.items_read >= pointer.item_count) {
        run_fault(STATUS_READ_OVERFLOW);
        return false;
    }
    if (pointer.address >= IMAGE_SIZE) {
        run_fault(STATUS_ERROR);
        return false;
    }
    // A number is required for a numeric variable and a string for a string
    // one; any other type byte matches neither.
    uint8_t kind = g_image[pointer.address];
    if (kind != (numeric ? ITEM_NUMBER : ITEM_STRING)) {
        run_fault(STATUS_READ_TYPE);
        return false;
    }
    if (numeric) {
        put_num(d, image_number(pointer.address + 1));
        pointer.address += 3;
    } else {
        size_t length = image_string(pointer.address + 1, g_work, HALF_WORK);
        put_str(d, g_work, length);
        pointer.address += uint32_t(length) + 2;
    }
    ++pointer.items_read;
    return g_status == STATUS_RUNNING;
}
} // namespace

void op_read() {
    for (;;) {
        if (!list_position_ok()) return;
        uint16_t type = read_word();
        if (type == MARK_END_LIST) return;
        bool numeric = type == MARK_NUMBER;
        uint8_t* d = read_addr(numeric ? NUMBER_SIZE : STRING_SIZE);
        if (!read_item(numeric, d)) return;
    }
}

// The record's item count is not used: the pointer keeps its own.
void op_restore() {
    read_word();
    DataPointer& pointer = g_dataPtrs[g_dataTop];
    pointer.address = read_code_address();
    pointer.items_read = 0;
}
