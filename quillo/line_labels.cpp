/*
 * Gives each line mark the device-code label of the first instruction at or after its offset, by
 * walking the image's instructions in order as the code generator does and then searching their
 * offsets.
 */
#include "quillo/line_labels.h"

#include <algorithm>

#include "icode/instruction_decoder.h"
#include "icode/intermediate_code.h"
#include "platform/byte_order.h"
#include "quillo/device_codegen.h"

std::vector<ObjectLine> object_lines(const std::vector<uint8_t>& bsc,
                                     const std::vector<LineMark>& marks) {
    std::vector<ObjectLine> rows;
    if (bsc.size() <= BSC_CODE_START) return rows;
    // The instructions' positions, as the code generator walks them: zero bytes
    // behind a page-break jump are skipped, OP_ENDPROG is the last.
    const uint64_t constants_end = uint64_t(BSC_MAIN_DATA) + get_le32(&bsc[BSC_LENGTH]);
    // Clamped to the image size and never below BSC_CODE_START, so a length field pointing past
    // the file cannot push decoding out of bounds.
    const uint32_t end =
        uint32_t(std::min<uint64_t>(bsc.size(), std::max<uint64_t>(constants_end, BSC_CODE_START)));
    std::vector<uint32_t> positions;
    for (uint32_t pos = BSC_CODE_START;;) {
        while (pos < end && bsc[pos] == 0)
            ++pos;
        if (pos >= end) break;
        Instruction in = decode_instruction(bsc.data(), end, pos);
        // An undecodable instruction ends the walk; marks beyond it get no row.
        if (!in.sound()) break;
        positions.push_back(in.pos);
        pos = in.end;
        if (in.op == OP_ENDPROG) break;
    }
    for (const LineMark& mark : marks) {
        // Positions only grow, so lower_bound's sorted precondition holds.
        auto it = std::lower_bound(positions.begin(), positions.end(), mark.offset);
        if (it == positions.end()) continue;
        std::string label = code_label(*it);
        // Only adjacent marks sharing a label merge, keeping the later line.
        if (!rows.empty() && rows.back().label == label)
            rows.back().line = mark.line;
        else
            rows.push_back({label, mark.line});
    }
    return rows;
}
