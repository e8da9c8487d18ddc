// The time an editor waits for the diagnostics of a long program: a generated
// source of about 5,000 lines (40 SUBs of loops, IFs, prints and locals) is
// diagnosed again and again, as while typing, and the best and median times are
// printed. The target is under 50 ms.
//   diagnostics_bench [ROUNDS] [--error]   --error puts a parse error near the end
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "diagnostics/source_diagnostics.h"

namespace {
std::string generated_source(bool with_error) {
    const int procs = 40, blocks = 10;
    std::string s = "REM generated\n";
    for (int p = 0; p < procs; ++p)
        s += "DECLARE SUB P" + std::to_string(p) + "(A, B)\n";
    s += "COMMON SHARED TOTAL, COUNT\nCONST LIMIT = 10\nTOTAL = 0\nCOUNT = 0\n";
    for (int p = 0; p < procs; ++p)
        s += "P" + std::to_string(p) + "(" + std::to_string(p) + ", 50)\n";
    s += "GOSUB SHOWTOTAL\nEND\nSHOWTOTAL:\n  PRINT \"TOTAL\"; TOTAL\nRETURN\n";
    for (int p = 0; p < procs; ++p) {
        s += "SUB P" + std::to_string(p) + "(A, B)\n  DIM L(10)\n";
        for (int b = 0; b < blocks; ++b) {
            std::string x = "X" + std::to_string(b);
            s += "  FOR I = 1 TO LIMIT\n"
                 "    " +
                 x +
                 " = A + I * 2\n"
                 "    L(I) = " +
                 x +
                 "\n"
                 "    IF " +
                 x +
                 " > B THEN\n"
                 "      TOTAL = TOTAL + " +
                 x +
                 "\n"
                 "    ELSE\n"
                 "      INC COUNT\n"
                 "    END IF\n"
                 "    LOCATE(1, 1)\n"
                 "    PRINT \"X=\"; " +
                 x +
                 "; \" \"; L(I)\n"
                 "  NEXT I\n"
                 "  REM block done\n";
        }
        if (with_error && p == procs - 1) s += "  Y = = 1\n";
        s += "END SUB\n";
    }
    return s;
}
} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (rounds < 1) rounds = 1;
    bool with_error = argc > 2 && std::strcmp(argv[2], "--error") == 0;
    const std::string source = generated_source(with_error);
    // Wall time is what the user waits; CPU time is steadier on a shared machine.
    auto cpu_ms = [] {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    std::vector<double> times, cpu;
    SourceDiagnostics d;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        double cpu_start = cpu_ms();
        d = diagnose_source(source);
        cpu.push_back(cpu_ms() - cpu_start);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    size_t uses = 0;
    for (const SourceSymbol& s : d.symbols)
        uses += s.uses.size();
    std::printf("%d lines, %zu bytes: %s, %zu warnings, %zu symbols, %zu uses\n", d.line_count,
                source.size(), d.outcome.text.c_str(), d.warnings.size(), d.symbols.size(), uses);
    std::printf("diagnostics: best %.2f ms, median %.2f ms (%d rounds); CPU time median %.2f ms\n",
                times.front(), times[times.size() / 2], rounds, cpu[cpu.size() / 2]);
    return 0;
}
