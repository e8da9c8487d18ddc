// The machine record every part of the simulator reads and writes.
#include "simvm/machine.h"

MachineRecord Machine;
