// The interpreter's machine state. All of it belongs to the interpreter thread;
// the dialog thread reaches only the hand-over's run state and path.
#pragma once

#include <cstdint>

// Run status and end codes.
enum RunStatus : uint8_t {
    STATUS_END = 0,
    STATUS_RUNNING = 1,
    STATUS_MEMORY_FULL = 2,
    STATUS_VAR_TOO_LONG = 3,
    STATUS_ZERO_DIVIDED = 4,
    STATUS_NESTING = 5,
    STATUS_ON_GOSUB = 6,
    STATUS_NUM_WRONG = 7,
    STATUS_RETURN_ERROR = 8,
    STATUS_ERROR = 9,
    STATUS_FILE_OPEN = 10,
    STATUS_READ_TYPE = 11,
    STATUS_READ_OVERFLOW = 12,
    STATUS_KEY_ENDED = 30, // a function key a key wait does not accept
    STATUS_STRICT = 40,    // a strict check failed (strict_checks.h)
};

constexpr uint32_t IMAGE_SIZE = 0x200000;
// Zero bytes behind the image. Opcode 0 has no handler, so a flow that runs into
// them ends the run, and an instruction that starts inside the image reads its
// fixed operands inside the buffer; lists check their position item by item.
constexpr uint32_t IMAGE_GUARD = 1024;
constexpr uint32_t VARS_SIZE = 0x2400;
constexpr uint32_t WORK_SIZE = 1024;
constexpr int MAX_FRAMES = 49;
constexpr int MAX_RETURNS = 5;
constexpr int MAX_DATA_POINTERS = 50;
constexpr int MAX_SELECTS = 3;
constexpr int TEXT_ROWS = 6;
constexpr int TEXT_COLUMNS = 20;

struct ReturnAddress {
    uint8_t in_use;
    uint32_t address; // offset in the image
};

struct DataPointer {
    uint16_t items_read;
    uint16_t item_count;
    uint32_t address; // offset in the image of the next item
};

struct SelectLevel {
    uint8_t matched;
    int16_t selector;
};

extern uint8_t* g_image;    // IMAGE_SIZE + IMAGE_GUARD bytes; the file, then zeros
extern const uint8_t* g_ip; // next byte of the instruction stream
// Once run_loop has returned: the first byte of the instruction it ended on.
extern const uint8_t* g_instruction;
extern uint8_t* g_vars; // VARS_SIZE bytes
// Frame bases as offsets into g_vars; entry 0 is the main program's frame.
extern uint16_t g_frames[MAX_FRAMES];
extern uint16_t g_depth;
extern uint16_t g_frameBase; // g_frames[g_depth], kept at hand for the operand readers
// For the readers' fast path: g_vars + g_frameBase, and the bytes from there to the
// end of the variable memory, 0 once the run has failed. Set through set_frame.
extern uint8_t* g_frame;
extern uint32_t g_frameRoom;
extern ReturnAddress g_returns[MAX_RETURNS + 1];
extern uint16_t g_returnCount;
extern DataPointer g_dataPtrs[MAX_DATA_POINTERS + 1]; // entries 1..50
extern uint16_t g_dataTop;
extern SelectLevel g_selects[MAX_SELECTS + 1];
extern uint16_t g_selectCount;
extern uint8_t g_cursorRow;
extern uint8_t g_cursorCol;
extern char* g_work; // WORK_SIZE bytes
// The run status while running; once the run has ended, its end code.
extern uint8_t g_status;
// Once the run has ended: the image offset of g_instruction, or NO_END_OFFSET
// when the program did not load.
extern uint32_t g_endOffset;
