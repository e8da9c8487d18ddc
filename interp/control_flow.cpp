// Tests, jumps, GOSUB and procedure calls with their frames, and SELECT CASE.
// A test either lets the jump behind it run or skips it.
#include "handlers.h"
#include "operands.h"

namespace {
inline void skip_if(bool condition) {
    if (condition) skip_jump();
}

// Pushes the return address; a 6th ends the run with code 5.
inline bool push_return(uint32_t address) {
    if (g_returnCount >= MAX_RETURNS) {
        run_fault(STATUS_NESTING);
        return false;
    }
    g_returns[g_returnCount++] = {1, address};
    return true;
}
} // namespace

void op_dountil() {
    skip_if(read_num() == 0);
}
void op_loopwhile() {
    skip_if(read_num() == 0);
}
void op_dowhile() {
    skip_if(read_num() != 0);
}
void op_elseif() {
    skip_if(read_num() != 0);
}
void op_if() {
    skip_if(read_num() != 0);
}
void op_loopuntil() {
    skip_if(read_num() != 0);
}
void op_while() {
    skip_if(read_num() != 0);
}

void op_fortest() {
    int16_t a = read_num();
    int16_t b = read_num();
    int16_t s = read_num();
    skip_if(s >= 0 ? a <= b : a >= b);
}

void op_jmp() {
    jump_to(read_code_address());
}

void op_call() {
    uint32_t target = read_code_address();
    if (push_return(ip_offset())) jump_to(target);
}

// N outside 1..count continues behind the table.
void op_ongosub() {
    uint16_t n = uint16_t(read_num());
    uint32_t count = read_word();
    const uint8_t* table = g_ip;
    if (ip_offset() + count * 3 > IMAGE_SIZE) {
        run_fault(STATUS_ERROR);
        return;
    }
    g_ip += count * 3;
    if (n < 1 || n > count) return;
    const uint8_t* entry = table + (n - 1) * 3;
    if (push_return(ip_offset())) jump_to(entry[0] * CODE_PAGE_SIZE + get_le16(entry + 1));
}

// Without a return address held, RETURN does nothing.
void op_return() {
    if (g_returnCount == 0) return;
    jump_to(g_returns[--g_returnCount].address);
}

void op_retproc() {
    if (g_returnCount == 0 || g_depth == 0 || g_dataTop <= 1) {
        run_fault(STATUS_ERROR);
        return;
    }
    uint32_t address = g_returns[--g_returnCount].address;
    g_frameBase = g_frames[--g_depth];
    --g_dataTop;
    jump_to(address);
}

void op_end() {
    g_status = STATUS_END;
}

// The callee's frame lies behind the caller's; it gets a DATA pointer of its own.
void op_frame() {
    uint32_t callee_size = read_word();
    uint32_t caller_size = read_word();
    DataPointer data;
    data.items_read = 0;
    data.item_count = read_word();
    data.address = read_code_address();
    uint32_t base = g_frameBase + caller_size;
    if (base + callee_size > VARS_SIZE) {
        run_fault(STATUS_MEMORY_FULL);
    } else if (g_depth + 1 >= MAX_FRAMES) {
        run_fault(STATUS_NESTING);
    } else {
        g_frames[++g_depth] = uint16_t(base);
        g_frameBase = uint16_t(base);
    }
    if (g_dataTop >= MAX_DATA_POINTERS) {
        run_fault(STATUS_NESTING);
        return;
    }
    g_dataPtrs[++g_dataTop] = data;
}

void op_select() {
    int16_t x = read_num();
    if (g_selectCount >= MAX_SELECTS) {
        run_fault(STATUS_NESTING);
        return;
    }
    g_selects[g_selectCount++] = {0, x};
}

void op_endselect() {
    if (g_selectCount > 0) --g_selectCount;
}

// Nothing ever marks a level matched; without an open level the jump runs.
void op_caseeq() {
    int16_t x = read_num();
    if (g_selectCount == 0) return;
    const SelectLevel& level = g_selects[g_selectCount - 1];
    skip_if(!level.matched && x == level.selector);
}
