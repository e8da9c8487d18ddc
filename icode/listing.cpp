/*
 * Turns intermediate code into a text listing. sweep walks a byte range and folds each run of zero
 * bytes into one line. A byte that starts no instruction is listed alone; otherwise sweep decodes
 * an instruction with decode_instruction, formats it through instruction_text, and notes the image
 * offsets it reads. instruction_text picks operand formatters from the opcode's form string, with
 * helpers for item lists, ONGOSUB targets, INDEX operands and built-in calls. list_code runs one
 * sweep over a bare buffer; list_bsc prints the header fields, sweeps once only to find where the
 * data begins, sweeps again to list the code, then dumps the data as hex and reads the picture
 * table.
 */
#include "icode/listing.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "icode/builtins.h"
#include "icode/instruction_decoder.h"
#include "icode/intermediate_code.h"
#include "platform/byte_order.h"
#include "platform/gb2312.h"

namespace {
// Formats an image offset as at least four upper-case hex digits; an offset above FFFF simply
// prints more digits, which the 16-byte buffer holds.
std::string hex_address(uint32_t at) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(at));
    return text;
}

std::string hex_word(uint16_t w) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", unsigned(w));
    return text;
}

// Only the two marker words get names; any other word is shown raw, so a MOV cut short before its
// type word lists as "type?0000".
std::string type_text(uint16_t w) {
    if (w == MARK_NUMBER) return "num";
    if (w == MARK_STRING) return "str";
    return "type?" + hex_word(w);
}

// Immediates are reinterpreted as signed 16-bit, so a stored FFFF prints as #-1. Image operands
// print their decoded address, not their value, and every form not named here prints as a frame
// slot L<n>.
std::string operand_text(const CodeOperand& o) {
    switch (o.form) {
    case OperandForm::global:
        return "G" + std::to_string(o.value);
    case OperandForm::global_indirect:
        return "G[L" + std::to_string(o.value) + "]";
    case OperandForm::immediate:
        return "#" + std::to_string(int16_t(o.value));
    case OperandForm::image:
        return "K@" + hex_address(o.address);
    case OperandForm::local_indirect:
        return "[L" + std::to_string(o.value) + "]";
    case OperandForm::marker:
        return "mark?" + hex_word(o.value);
    default:
        return "L" + std::to_string(o.value);
    }
}

// Builds comma-separated lists: the first item is taken as is, and each later one follows ", ".
std::string join(const std::string& a, const std::string& b) {
    return a.empty() ? b : a + ", " + b;
}

// in.form is the routine number, 1-based into g_builtinList, and a routine the decoder rejected is
// listed by number alone (e.g. "routine?32") before any table lookup. The pattern has one
// character per argument, and an 'a' argument has its type word printed ahead of its operand.
std::string builtin_operands(const Instruction& in) {
    if (in.fault == DecodeFault::bad_routine) return "routine?" + std::to_string(in.form);
    const BuiltinInfo& routine = g_builtinList[in.form - 1];
    std::string text = routine.name;
    std::string args;
    size_t arg = 0;
    for (size_t i = 0; routine.pattern[i]; ++i) {
        // In PUTPCT the fifth pattern position is the picture table held in targets[0], not an
        // operand, so arg is not advanced for it and the later arguments keep their operand
        // indices.
        if (in.form == BI_PUTPCT && i == 4)
            args = join(args, "K@" + hex_address(in.targets[0]));
        else if (routine.pattern[i] == 'a')
            args = join(args, type_text(in.arg_types[arg]) + " " + operand_text(in.operands[arg]));
        else
            args = join(args, operand_text(in.operands[arg]));
        if (!(in.form == BI_PUTPCT && i == 4)) ++arg;
    }
    if (!args.empty()) text += " " + args;
    // A result operand sits right after the last argument, as in "STRLEN L0 -> L32".
    if (routine.result) text += " -> " + operand_text(in.operands[arg]);
    return text;
}

// List instructions that carry a length word show it first; the two parts are joined by "; " only
// when both are present, e.g. "len 6; str K@4080".
std::string list_operands(const Instruction& in, bool with_length) {
    std::string text;
    if (with_length) text = "len " + std::to_string(in.words[0]);
    std::string items;
    for (const ListItem& item : in.items)
        items = join(items, type_text(item.type_word) + " " + operand_text(item.operand));
    return text.empty() ? items : items.empty() ? text : text + "; " + items;
}

// The first operand always shows; after a bad form nothing else was decoded. Even forms add a
// dimension word and a second operand, and forms up to 4 add a base word, so form 2 shows both
// while form 5 shows neither.
std::string index_operands(const Instruction& in) {
    std::string text = "form " + std::to_string(in.form) + "; " + operand_text(in.operands[0]);
    if (in.fault == DecodeFault::bad_index_form) return text;
    if (in.form % 2 == 0) {
        text += ", dim " + std::to_string(in.words[0]);
        text += ", " + operand_text(in.operands[1]);
    }
    if (in.form <= 4) text += ", base " + std::to_string(in.words[1]);
    return text;
}

// The selector operand comes first, then the count from words[0], then every address in targets.
std::string ongosub_operands(const Instruction& in) {
    std::string text = operand_text(in.operands[0]);
    text += "; " + std::to_string(in.words[0]) + ":";
    for (uint32_t target : in.targets)
        text += " @" + hex_address(target);
    return text;
}

// One instruction's line, without its address.
std::string instruction_text(const Instruction& in) {
    // FRAME and RESTORE are laid out by hand. Every other opcode walks its form string: 'v' and
    // 'w' consume operands and words in order, 't' shows the type word, and 'j' shows the single
    // target, prefixed K@ for LDCONST because its target is a constant in the image. The capital
    // letters hand the whole operand text to one helper, replacing rather than joining.
    const OpcodeInfo& info = opcode_info(in.op);
    std::string text = info.name;
    std::string operands;
    if (in.op == OP_FRAME) {
        operands = "callee " + std::to_string(in.words[0]);
        operands += ", caller " + std::to_string(in.words[1]);
        operands += ", data " + std::to_string(in.words[2]);
        operands += " @" + hex_address(in.targets[0]);
    } else if (in.op == OP_RESTORE) {
        operands = "data " + std::to_string(in.words[0]);
        operands += " @" + hex_address(in.targets[0]);
    } else {
        size_t operand = 0;
        size_t words = 0;
        for (const char* kind = info.form; *kind; ++kind) {
            switch (*kind) {
            case 'v':
                operands = join(operands, operand_text(in.operands[operand++]));
                break;
            case 't':
                operands = join(operands, type_text(in.type_word));
                break;
            case 'w':
                operands = join(operands, std::to_string(in.words[words++]));
                break;
            case 'j':
                operands =
                    join(operands, (in.op == OP_LDCONST ? "K@" : "@") + hex_address(in.targets[0]));
                break;
            case 'P':
                operands = list_operands(in, true);
                break;
            case 'I':
                operands = list_operands(in, false);
                break;
            case 'G':
                operands = ongosub_operands(in);
                break;
            case 'X':
                operands = index_operands(in);
                break;
            case 'B':
                operands = builtin_operands(in);
                break;
            }
        }
    }
    if (!operands.empty()) text += " " + operands;
    // A truncated instruction still lists the fields it has, followed by this mark.
    if (in.cut_short) text += " (cut short)";
    return text;
}

// The image offsets an instruction reads data at: its constants, a FRAME's or
// RESTORE's DATA, a constant table, a picture table.
void note_data(const Instruction& in, std::set<uint32_t>& data) {
    // The set keeps each offset once and in ascending order, which list_bsc relies on to find the
    // lowest one.
    for (const CodeOperand& o : in.operands)
        if (o.form == OperandForm::image) data.insert(o.address);
    for (const ListItem& item : in.items)
        if (item.operand.form == OperandForm::image) data.insert(item.operand.address);
    if (in.op == OP_FRAME || in.op == OP_RESTORE || in.op == OP_LDCONST ||
        (in.op == OP_BUILTIN && in.form == BI_PUTPCT))
        data.insert(in.targets.begin(), in.targets.end());
}

// The code from start up to end: instruction lines, and runs of zero bytes (the
// rest of a page behind its page-break jump) as one line. Notes the data the
// instructions read.
std::string sweep(const uint8_t* bytes, size_t start, size_t end, uint32_t origin, bool addresses,
                  std::set<uint32_t>& data) {
    std::string out;
    size_t pos = start;
    while (pos < end) {
        // The prefix is built before pos moves, so each line carries the address where its item
        // starts.
        std::string prefix = addresses ? hex_address(origin + uint32_t(pos)) + "  " : "";
        if (bytes[pos] == 0) {
            size_t zeros = 0;
            // The run also stops at end, so a run reaching the end of the range is counted only up
            // to it.
            while (pos < end && bytes[pos] == 0) {
                ++pos;
                ++zeros;
            }
            out += prefix + "(" + std::to_string(zeros) + " zero bytes)\n";
            continue;
        }
        Instruction in = decode_instruction(bytes, end, pos);
        if (in.fault == DecodeFault::not_an_opcode) {
            // hex_word gives four digits, e.g. "00EE", and the last two are kept; the walk then
            // resumes at the next byte.
            out += prefix + "byte " + hex_word(bytes[pos]).substr(2) + "\n";
            ++pos;
            continue;
        }
        note_data(in, data);
        out += prefix + instruction_text(in) + "\n";
        // Resuming at in.end keeps the walk in step with the decoder; an instruction cut short
        // ends at end, which closes the loop.
        pos = in.end;
    }
    return out;
}

std::string hex_bytes(const uint8_t* bytes, size_t count) {
    std::string text;
    char two[4];
    for (size_t i = 0; i < count; ++i) {
        // Each byte takes two digits plus a leading space after the first; with the terminator
        // that fits the four-byte buffer.
        std::snprintf(two, sizeof two, "%s%02X", i ? " " : "", bytes[i]);
        text += two;
    }
    return text;
}

// The field ends at its first zero byte or at size, whichever comes first, and its bytes are
// converted lossily from GB2312 to UTF-8.
std::string text_field(const uint8_t* bytes, size_t size) {
    size_t length = 0;
    while (length < size && bytes[length])
        ++length;
    return gb2312_to_utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes), length));
}
} // namespace

std::string list_code(const uint8_t* code, size_t size, uint32_t origin, bool addresses) {
    // sweep needs a set for the offsets it notes, but they are not used here: the whole range
    // given is listed as code.
    std::set<uint32_t> data;
    return sweep(code, 0, size, origin, addresses, data);
}

std::string list_bsc(const uint8_t* bytes, size_t size) {
    // A file shorter than the code start cannot hold the header fields read below, so none is
    // read.
    if (size < BSC_CODE_START) return "not a .bsc file: " + std::to_string(size) + " bytes\n";
    std::string out;
    out += "name     " + text_field(bytes + BSC_NAME, BSC_MAKER - BSC_NAME) + "\n";
    out += "maker    " + text_field(bytes + BSC_MAKER, BSC_TAG2 - BSC_MAKER) + "\n";
    uint16_t global_size = get_le16(bytes + BSC_GLOBAL_SIZE);
    uint32_t length = get_le32(bytes + BSC_LENGTH);
    // The sum is taken in 64 bits so that a large length cannot wrap around before it is clamped
    // to the file size.
    uint64_t constants_end = uint64_t(BSC_MAIN_DATA) + length;
    out += "globals  " + std::to_string(global_size) + " bytes\n";
    out += "length   " + std::to_string(length) + " bytes (to " +
           hex_address(uint32_t(constants_end)) + ")\n";
    uint16_t data_count = get_le16(bytes + BSC_MAIN_DATA);
    // The main data's address is a page byte times CODE_PAGE_SIZE plus a 16-bit offset within that
    // page.
    uint32_t data_at =
        bytes[BSC_MAIN_DATA + 2] * CODE_PAGE_SIZE + get_le16(bytes + BSC_MAIN_DATA + 3);
    out += "data     " + std::to_string(data_count) + " items @" + hex_address(data_at) + "\n";

    // The code runs from behind the header to the first data block it names.
    size_t end = std::min<uint64_t>(size, std::max<uint64_t>(constants_end, BSC_CODE_START));
    {
        // This first pass only collects the offsets the code reads, and its text is dropped. The
        // main data's address joins them. Because the set is ascending, the first offset inside
        // the code range is the lowest one, and the code is taken to end there. Offsets before the
        // code start or at or past end are ignored.
        std::set<uint32_t> data;
        sweep(bytes, BSC_CODE_START, end, 0, true, data);
        if (data_count) data.insert(data_at);
        for (uint32_t at : data)
            if (at >= BSC_CODE_START && at < end) {
                end = at;
                break;
            }
    }
    out += "code\n";
    std::set<uint32_t> data;
    // The second pass lists only the narrowed range. In the test file, the PRINT's constant at
    // 0059 stops the code there, so the constant is not decoded as instructions.
    out += sweep(bytes, BSC_CODE_START, end, 0, true, data);
    // The data runs to the end of the constants, or to the end of the code if that is later, never
    // past the file, and is dumped 16 bytes per line.
    size_t data_end = std::min<uint64_t>(size, std::max<uint64_t>(constants_end, end));
    for (size_t at = end; at < data_end; at += 16) {
        size_t count = std::min<size_t>(16, data_end - at);
        out += hex_address(uint32_t(at)) + "  data " + hex_bytes(bytes + at, count) + "\n";
    }
    // The picture table follows the data: a 16-bit count, then 32-bit offsets. However large the
    // count, an offset that would run past the file is left out.
    if (data_end + 2 <= size) {
        uint16_t pictures = get_le16(bytes + data_end);
        out += hex_address(uint32_t(data_end)) + "  pictures " + std::to_string(pictures);
        for (uint16_t i = 0; i < pictures && data_end + 2 + 4 * (i + 1) <= size; ++i)
            out += " @" + hex_address(get_le32(bytes + data_end + 2 + 4 * i));
        out += "\n";
    }
    return out;
}
