#include "simvm/program_end.h"

#include "simvm/machine.h"
#include "simvm/string_table.h"

#include <algorithm>
#include <mutex>

namespace {
// Written on the machine thread, read by the thread that reports the run once
// the machine has stopped.
std::mutex g_lock;
ProgramEndRecord g_end;
// An end text is one of the runtime's short messages; more is not one.
constexpr size_t kMaxText = 64;
} // namespace

void ServiceProgramEnd(uint32_t) {
    ProgramEndRecord end;
    end.Told = true;
    end.Code = uint8_t(Machine.R[7]);
    end.Site = Machine.R[6];
    if (Machine.R[5] != 0)
        if (StringRef s = ResolveString(Machine.R[5]))
            end.Text.assign(reinterpret_cast<const char*>(s.Text),
                            std::min(size_t(s.Length), kMaxText));
    std::lock_guard<std::mutex> hold(g_lock);
    g_end = std::move(end);
}

ProgramEndRecord ProgramEnd() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_end;
}

void ResetProgramEnd() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_end = {};
}
