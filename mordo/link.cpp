#include "mordo/link.h"

#include <map>

#include "machine_code/service_constants.h"
#include "mordo/runtime_sources.h"
#include "platform/paths.h"
#include "quillo/object_file.h"
#include "zqasm/zqasm.h"

namespace {
// The object's line rows at their machine addresses. The generated code ends
// where the image of the intermediate code (q_img) begins; the runtime behind
// it belongs to no line.
ProgramLines program_lines(const ObjectFile& object, const Assembly& assembly,
                           const std::vector<uint8_t>& program) {
    ProgramLines table;
    std::map<uint32_t, uint16_t> at;
    for (const auto& [label, line] : object.lines) {
        auto symbol = assembly.symbols.find(label);
        if (symbol != assembly.symbols.end()) at[symbol->second] = uint16_t(line);
    }
    auto code_end = assembly.symbols.find("q_img");
    if (at.empty() || code_end == assembly.symbols.end()) return table;
    at.erase(at.lower_bound(code_end->second), at.end());
    at[code_end->second] = 0;
    for (const auto& [address, line] : at)
        table.Marks.push_back({address, line});
    table.ProgramSize = uint32_t(program.size());
    table.ProgramChecksum = ProgramChecksum(program.data(), program.size());
    return table;
}
} // namespace

LinkResult link_object(const std::string& object_text) {
    LinkResult result;
    ObjectFile object;
    if (!read_object_text(object_text, object, result.error)) return result;
    // Execution starts at offset 0: the runtime's start, which runs q_main.
    std::string source = "        jmp #rt_start\n";
    source += object.assembly;
    for (size_t i = 0; i < g_runtimeSourceCount; ++i)
        source +=
            std::string("; ") + g_runtimeSources[i].name + "\n" + g_runtimeSources[i].text + "\n";
    // The screen half's glyphs: halden's font files, beside the linker or one
    // folder up (build/bin/tool/Mordo, PREFIX/lib/quillo/tool/Mordo).
    const std::string own = executable_directory();
    // The services' names come with the linker, so a program links against the
    // numbers of the simulator it was built with.
    IncludeResolver files = folder_resolver({own, own + "/.."});
    IncludeResolver resolver = [&files](const std::string& name, std::vector<uint8_t>& bytes,
                                        std::string& error) {
        if (name != kServicesIncludeName) return files(name, bytes, error);
        std::string text = services_include_text();
        bytes.assign(text.begin(), text.end());
        return true;
    };
    Assembly assembly;
    if (!assemble(source, assembly, resolver)) {
        for (const std::string& e : assembly.errors)
            result.error += e + "\n";
        return result;
    }
    result.program = program_file(assembly.image);
    result.lines = program_lines(object, assembly, result.program);
    return result;
}
