// Tests, jumps, GOSUB and procedure calls with their frames, and SELECT CASE.
// A test either lets the jump behind it run or skips it.
#include "interp/hot_handlers.h"

namespace {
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

const uint8_t* op_dountil(const uint8_t* ip) {
    bool skip = read_num(ip) == 0;
    return skip_if(ip, skip);
}
const uint8_t* op_loopwhile(const uint8_t* ip) {
    bool skip = read_num(ip) == 0;
    return skip_if(ip, skip);
}
const uint8_t* op_dowhile(const uint8_t* ip) {
    bool skip = read_num(ip) != 0;
    return skip_if(ip, skip);
}
const uint8_t* op_elseif(const uint8_t* ip) {
    bool skip = read_num(ip) != 0;
    return skip_if(ip, skip);
}
const uint8_t* op_loopuntil(const uint8_t* ip) {
    bool skip = read_num(ip) != 0;
    return skip_if(ip, skip);
}
const uint8_t* op_while(const uint8_t* ip) {
    bool skip = read_num(ip) != 0;
    return skip_if(ip, skip);
}

const uint8_t* op_call(const uint8_t* ip) {
    uint32_t target = read_code_address(ip);
    return push_return(ip_offset(ip)) ? jump_to(ip, target) : ip;
}

// N outside 1..count continues behind the table.
const uint8_t* op_ongosub(const uint8_t* ip) {
    uint16_t n = uint16_t(read_num(ip));
    uint32_t count = read_word(ip);
    const uint8_t* table = ip;
    if (ip_offset(ip) + count * 3 > IMAGE_SIZE) {
        run_fault(STATUS_ERROR);
        return ip;
    }
    ip += count * 3;
    if (n < 1 || n > count) return ip;
    const uint8_t* entry = table + (n - 1) * 3;
    if (!push_return(ip_offset(ip))) return ip;
    return jump_to(ip, entry[0] * CODE_PAGE_SIZE + get_le16(entry + 1));
}

// Without a return address held, RETURN does nothing.
const uint8_t* op_return(const uint8_t* ip) {
    if (g_returnCount == 0) return ip;
    return jump_to(ip, g_returns[--g_returnCount].address);
}

const uint8_t* op_retproc(const uint8_t* ip) {
    if (g_returnCount == 0 || g_depth == 0 || g_dataTop <= 1) {
        run_fault(STATUS_ERROR);
        return ip;
    }
    uint32_t address = g_returns[--g_returnCount].address;
    set_frame(g_frames[--g_depth]);
    --g_dataTop;
    return jump_to(ip, address);
}

const uint8_t* op_end(const uint8_t* ip) {
    g_status = STATUS_END;
    return ip;
}

// The callee's frame lies behind the caller's; it gets a DATA pointer of its own.
const uint8_t* op_frame(const uint8_t* ip) {
    uint32_t callee_size = read_word(ip);
    uint32_t caller_size = read_word(ip);
    DataPointer data;
    data.items_read = 0;
    data.item_count = read_word(ip);
    data.address = read_code_address(ip);
    uint32_t base = g_frameBase + caller_size;
    if (base + callee_size > VARS_SIZE) {
        run_fault(STATUS_MEMORY_FULL);
    } else if (g_depth + 1 >= MAX_FRAMES) {
        run_fault(STATUS_NESTING);
    } else {
        g_frames[++g_depth] = uint16_t(base);
        set_frame(uint16_t(base));
    }
    if (g_dataTop >= MAX_DATA_POINTERS) {
        run_fault(STATUS_NESTING);
        return ip;
    }
    g_dataPtrs[++g_dataTop] = data;
    return ip;
}

const uint8_t* op_select(const uint8_t* ip) {
    int16_t x = read_num(ip);
    if (g_selectCount >= MAX_SELECTS) {
        run_fault(STATUS_NESTING);
        return ip;
    }
    g_selects[g_selectCount++] = {0, x};
    return ip;
}

const uint8_t* op_endselect(const uint8_t* ip) {
    if (g_selectCount > 0) --g_selectCount;
    return ip;
}

// Nothing ever marks a level matched; without an open level the jump runs.
const uint8_t* op_caseeq(const uint8_t* ip) {
    int16_t x = read_num(ip);
    if (g_selectCount == 0) return ip;
    const SelectLevel& level = g_selects[g_selectCount - 1];
    return skip_if(ip, !level.matched && x == level.selector);
}
