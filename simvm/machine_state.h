// One reset for the state a device program leaves behind: the machine record
// with its memory, registers, fault and data area, the dynamic strings, the
// pictures, the surfaces, the pens and the open data files. The generator in the
// machine record is one per process and keeps its state. What belongs to the
// simulator's session rather than to a program stays: the memory block manager,
// the LCD link and its screen, the console, the event queue and key buffer
// (QueueReset, KeyBufferReset), and the run settings.
#pragma once

// Gives back everything of the program, as loading a new program does; the
// records are then as when the process started.
void ResetMachineState();
