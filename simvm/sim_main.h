// The simulator's frame: the start-up sequence of the window thread and the
// machine thread that loads and runs the device program.
#pragma once

#include "simvm/machine.h"

#include <atomic>
#include <cstdint>
#include <string>

struct SimRunState {
    std::string ProgramPath;    // "../Quillo/test.bin" unless a headless run names one
    bool WaitAtEnd = true;      // wait for a key or a click after the end message
    std::atomic<int> Status{0}; // 0 ran, 1 did not load, 125 keys used up (headless)
    std::atomic<bool> Finished{false};
    // True from the end of the run: the release that follows clears the screen,
    // and that frame is not the program's last.
    std::atomic<bool> Ended{false};
    // The machine fault the run ended with (None for an end by the program's
    // own exit) and the offset of its instruction.
    std::atomic<MachineFault> Fault{MachineFault::None};
    std::atomic<uint32_t> FaultOffset{0};
};
extern SimRunState SimRun;

// The entry function of the window program; the process exit code.
int SimMain();
// The machine thread's body, which the "Sim" window starts on its creation.
void RunMachineThread();
