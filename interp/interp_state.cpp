// The interpreter's machine state and its one reset.
#include "interp/interp_state.h"

#include <cstdlib>
#include <cstring>

#include "interp/interp.h"
#include "interp/operands.h"

uint8_t* g_image;
const uint8_t* g_ip;
const uint8_t* g_instruction;
uint8_t* g_vars;
uint16_t g_frames[MAX_FRAMES];
uint16_t g_depth;
uint16_t g_frameBase;
uint8_t* g_frame;
uint32_t g_frameRoom;
ReturnAddress g_returns[MAX_RETURNS + 1];
uint16_t g_returnCount;
DataPointer g_dataPtrs[MAX_DATA_POINTERS + 1];
uint16_t g_dataTop;
SelectLevel g_selects[MAX_SELECTS + 1];
uint16_t g_selectCount;
uint8_t g_cursorRow;
uint8_t g_cursorCol;
char* g_work;
uint8_t g_status;
// NO_END_OFFSET until a run has ended.
uint32_t g_endOffset = NO_END_OFFSET;

// Frees the image, variable and work buffers, so it can follow a run that was never released.
void interp_reset_state() {
    std::free(g_image);
    g_image = nullptr;
    g_ip = nullptr;
    g_instruction = nullptr;
    std::free(g_vars);
    g_vars = nullptr;
    std::memset(g_frames, 0, sizeof g_frames);
    g_depth = 0;
    g_frameBase = 0;
    g_frame = nullptr;
    g_frameRoom = 0;
    std::memset(g_returns, 0, sizeof g_returns);
    g_returnCount = 0;
    std::memset(g_dataPtrs, 0, sizeof g_dataPtrs);
    g_dataTop = 0;
    std::memset(g_selects, 0, sizeof g_selects);
    g_selectCount = 0;
    g_cursorRow = 0;
    g_cursorCol = 0;
    std::free(g_work);
    g_work = nullptr;
    // STATUS_END (0) also makes run_end_code report a normal end before any run.
    g_status = STATUS_END;
    g_endOffset = NO_END_OFFSET;
    // The scratch slot goes back to zeros, so a faulted read gives 0 or an empty string.
    std::memset(g_scratch, 0, sizeof g_scratch);
}
