// A fuzzing build (QUILLO_STEP_BUDGET) bounds a run by the work it does rather
// than by the clock, so that every input runs the same way every time: each
// instruction and each item of a list spends a step, and nothing waits — a key
// wait with no key queued ends the run as Stop would, and delays do not sleep.
// In every other build these are constants and cost nothing.
#pragma once

#include <cstdint>

#ifdef QUILLO_STEP_BUDGET
extern uint64_t g_stepBudget;
inline bool step_budget_spent() {
    if (g_stepBudget == 0) return true;
    --g_stepBudget;
    return false;
}
constexpr bool g_mayWait = false;
#else
constexpr bool step_budget_spent() {
    return false;
}
constexpr bool g_mayWait = true;
#endif
