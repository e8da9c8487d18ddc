// Strict checks, for learners: an array index outside its bounds, a FOR counter
// stepped past -32768..32767 and arithmetic whose result does not fit 16 bits
// end the run (STATUS_STRICT) with a sentence that names what went wrong. They
// run in a dispatch loop of their own (run_loop_strict), so a run without them
// pays nothing.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "interp/interp_state.h"

// An instruction the checks can name: an indexing with its array's name and
// extents (extent2 0 for one dimension), or a NEXT's step (extent1 0) with its
// counter's name.
struct StrictSite {
    std::string name;
    uint16_t extent1 = 0;
    uint16_t extent2 = 0;
};
using StrictSites = std::unordered_map<uint32_t, StrictSite>; // by file offset

// Set before a run is requested; the run reads them. Without sites the checks
// still catch overflow, but an index can only be checked against a known array.
void set_strict_checks(bool on, StrictSites sites = {});
bool strict_checks_on();
// The sentence of the last run that a check ended (UTF-8), empty otherwise.
const std::string& strict_fault_text();
void clear_strict_fault();

// The handlers that check, each falling back on the plain one.
const uint8_t* strict_add(const uint8_t* ip);
const uint8_t* strict_sub(const uint8_t* ip);
const uint8_t* strict_mul(const uint8_t* ip);
const uint8_t* strict_div(const uint8_t* ip);
const uint8_t* strict_idiv(const uint8_t* ip);
const uint8_t* strict_neg(const uint8_t* ip);
const uint8_t* strict_inc(const uint8_t* ip);
const uint8_t* strict_dec(const uint8_t* ip);
const uint8_t* strict_addto(const uint8_t* ip);
const uint8_t* strict_index(const uint8_t* ip);
