// How a device program ended, as it tells simvm through service B 8: its end
// code (a Quillo program's run end code, halden's numbering) and the address of
// the code it ended in, which the program's line table turns into a source
// line. A program that never calls the service (one written by hand) tells
// nothing.
#pragma once

#include <cstdint>
#include <string>

struct ProgramEndRecord {
    bool Told = false;
    uint8_t Code = 0;
    uint32_t Site = 0; // 0: no place named
    std::string Text;  // the end text, GB2312; empty for an end without one
};

// Service B 8: R7 the end code (its low byte), R6 the address, R5 the end text
// (a string reference; 0 for none).
void ServiceProgramEnd(uint32_t argument);
// What the running program has told; Told is false until it calls service 8.
ProgramEndRecord ProgramEnd();
// Forgets the end told, before a program is run.
void ResetProgramEnd();
