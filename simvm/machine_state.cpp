/*
 * Gives back each part a program holds, machine memory last, then replaces the machine record with
 * a fresh one; memory freed after the record is cleared would be lost.
 */
#include "simvm/machine_state.h"

#include "simvm/data_files.h"
#include "simvm/machine.h"
#include "simvm/mem_vct.h"
#include "simvm/pens.h"
#include "simvm/pictures.h"
#include "simvm/string_table.h"
#include "simvm/surfaces.h"

void ResetMachineState() {
    ResetStrings();
    ReleaseStringTable();
    ReleasePictures();
    DestroySurfaces();
    CloseFiles();
    ResetPens();
    if (Machine.Memory) MemFree(Machine.Memory);
    // Copied out before the fresh record replaces it, so the one per-process generator goes on
    // from its current state.
    const CrtRandom random = Machine.Random;
    Machine = MachineRecord{};
    Machine.Random = random;
}
