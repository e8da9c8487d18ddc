// The interpreter thread: waiting for a run, loading the program, the end of a
// run and its message.
#include "interp/interp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "halden/device/handover.h"
#include "halden/device/program_timer.h"
#include "halden/device/random.h"
#include "halden/device/screen_primitives.h"
#include "interp/operands.h"
#include "interp/strict_checks.h"
#include "platform/byte_file.h"
#include "platform/calendar_time.h"
#include "platform/gb2312.h"

uint8_t run_end_code() {
    return g_status;
}

uint32_t run_end_offset() {
    return g_endOffset;
}

namespace {
const char* const g_endTexts[] = {
    nullptr,          nullptr,           "Memory Full!",
    "Var Too Long!",  "Zero Divided!",   "Nesting Too Many",
    "On Gosub Error", "NUM WRONG!",      "RETURN ERROR",
    "ERROR",          "FILE OPEN ERROR", "READ TYPE NO MATCH",
    "READ OVERFLOW",
};
} // namespace

const char* run_error_text(uint8_t code) {
    // Code 40 lies past the table, so its text comes from the strict checks.
    if (code == STATUS_STRICT) return strict_fault_text().c_str();
    // Codes 0 and 1, and any code from 13 up (such as 30), give null and show nothing; code 4, for
    // example, gives "Zero Divided!".
    return code < sizeof g_endTexts / sizeof g_endTexts[0] ? g_endTexts[code] : nullptr;
}

void report_run_error(uint8_t code) {
    const char* text = run_error_text(code);
    // g_work is null when its allocation in load_program failed or release_program has run, so
    // callers must report before releasing.
    if (!text || !g_work) return;
    // A strict check's sentence is UTF-8; the screen draws GB2312.
    std::string gb2312;
    // When the conversion fails, the UTF-8 text is drawn as it stands.
    if (code == STATUS_STRICT && utf8_to_gb2312(text, gb2312)) text = gb2312.c_str();
    // Copying into g_work cuts the text to 1023 bytes.
    std::snprintf(g_work, WORK_SIZE, "%s", text);
    scr_text(0, 0, g_work);
}

bool load_program(const char* path) {
    // Even a failed load leaves a cleared screen behind it.
    scr_clear_box(0, 0, 158, 95);
    // Set before set_frame below, which opens g_frameRoom only while running.
    g_status = STATUS_RUNNING;
    if (!g_work) g_work = static_cast<char*>(std::calloc(WORK_SIZE, 1));
    // Only a plain file is a program; a FIFO or a device would hold the run.
    ByteFile file;
    // A null or empty path, or one that does not open, ends with code 10.
    if (!path || !*path || !file.open_read(path)) {
        g_status = STATUS_FILE_OPEN;
        return false;
    }
    // The bytes behind the file and the guard are zero.
    g_image = static_cast<uint8_t*>(std::calloc(IMAGE_SIZE + IMAGE_GUARD, 1));
    if (!g_image) {
        g_status = STATUS_MEMORY_FULL;
        return false;
    }
    // A file longer than IMAGE_SIZE is cut off there.
    file.read(g_image, IMAGE_SIZE);
    file.close();
    g_vars = static_cast<uint8_t*>(std::calloc(VARS_SIZE, 1));
    uint16_t global_size = get_le16(g_image + BSC_GLOBAL_SIZE);
    // Globals larger than the 9216 bytes of variable memory end with code 2.
    if (!g_vars || global_size > VARS_SIZE) {
        g_status = STATUS_MEMORY_FULL;
        return false;
    }
    rnd_seed(calendar_time_seconds(), 10000);

    // The header's main DATA list, an item count and a code address, becomes data pointer 1, the
    // first one in use.
    g_ip = g_image + BSC_MAIN_DATA;
    g_dataPtrs[1].item_count = read_word();
    g_dataPtrs[1].address = read_code_address();
    g_dataPtrs[1].items_read = 0;
    g_dataTop = 1;

    g_depth = 0;
    g_returnCount = 0;
    g_selectCount = 0;
    g_cursorRow = 0;
    g_cursorCol = 0;
    g_timerPeriod = 0;
    g_timerCount = 0;
    g_timerFired = 0;
    // Each frame starts right behind the globals; set_frame then gives VARS_SIZE - global_size
    // bytes of room.
    for (uint16_t& frame : g_frames)
        frame = global_size;
    set_frame(global_size);
    return true;
}

void release_program() {
    std::free(g_image);
    g_image = nullptr;
    g_ip = nullptr;
    std::free(g_vars);
    g_vars = nullptr;
    g_frame = nullptr;
    g_frameRoom = 0;
    // g_work goes too, so nothing can be reported after this.
    std::free(g_work);
    g_work = nullptr;
}

void interp_run_once(const char* path) {
    uint8_t code;
    interp_reset_state();
    if (!load_program(path)) {
        code = g_status;
        report_run_error(code);
    } else {
        code = run_loop();
        // The offset is kept only when the last instruction lies inside the image; otherwise it
        // stays NO_END_OFFSET from the reset.
        if (g_instruction >= g_image && g_instruction < g_image + IMAGE_SIZE)
            g_endOffset = uint32_t(g_instruction - g_image);
        if (code != STATUS_END && code != STATUS_KEY_ENDED) report_run_error(code);
    }
    release_program();
    // Left as the end code for run_end_code.
    g_status = code;
}

void interp_main() {
    for (;;) {
        // The state is checked again after each wake-up, so a wake-up without a run request only
        // sleeps again.
        while (g_runState == RUN_IDLE)
            wait_signal();
        interp_run_once(g_runPath);
        // Idle before the dialog is told, so the notified dialog already sees the run as ended.
        g_runState = RUN_IDLE;
        notify_dialog(NOTIFY_RUN_ENDED);
    }
}
