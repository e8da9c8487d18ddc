// halden's intermediate-code interpreter: loads a .bsc file and runs it on the
// interpreter thread, drawing on the emulated screen and reading keys through
// the hand-over.
#pragma once

#include <cstdint>

// The body of the interpreter thread: sleeps until a run is requested, runs
// g_runPath, reports the end and sleeps again. Never returns.
void interp_main();
// One run request: reset, load, run, report, release. Leaves the end code for
// run_end_code.
void interp_run_once(const char* path);
// Puts every piece of the interpreter's state (interp_state.h and the operand
// readers' scratch string) back as the process started, giving back the buffers
// of a run. Not the work budget of a budgeted build, which the caller sets for
// the next run.
void interp_reset_state();

// False on failure, with the end code (2 or 10) for run_end_code.
bool load_program(const char* path);
void release_program();
// Runs from g_ip until the program ends, fails or is stopped; gives the end code.
uint8_t run_loop();
// The run status while a run goes on; once it has ended, its end code (the
// RunStatus values: 0 a normal end, 2 to 12 and 30 the run's faults).
uint8_t run_end_code();
// The file offset of the instruction the last run ended on (read it, as the
// end code, once the run has ended); NO_END_OFFSET when the program did not load.
constexpr uint32_t NO_END_OFFSET = 0xFFFFFFFF;
uint32_t run_end_offset();
// Draws the code's end text, if it has one, at the top left of the screen.
void report_run_error(uint8_t code);
// The end text of a code, or null for codes that show nothing.
const char* run_error_text(uint8_t code);
