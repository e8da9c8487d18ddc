/*
 * Decodes one intermediate-code instruction at a byte offset into an Instruction, following the
 * opcode table's form string: each letter picks a reader for operands, type words, plain words,
 * code addresses, lists, ON targets, INDEX forms or BUILTIN arguments. All reads go through
 * Reader, which checks them against size and, once past the end, sets cut_short and gives zeros.
 * Faults are recorded first-wins; a bad routine or index form stops the form loop, since the
 * layout after it is unknown. decode_fault_text turns the result into one line.
 */
#include "icode/instruction_decoder.h"

#include <cstdio>

#include "icode/builtins.h"
#include "icode/intermediate_code.h"
#include "platform/byte_order.h"

bool announces_string(uint8_t op, uint16_t type_word) {
    // INPUT and RESULT fall back to number and the rest fall back to string, so a stray word
    // 0x1234 reads as a number for INPUT but as a string for ADD.
    if (op == OP_INPUT || op == OP_RESULT) return type_word == MARK_STRING;
    return type_word != MARK_NUMBER;
}

namespace {
// Reads at a position; a read past the end marks the instruction cut short and
// gives zeros from then on, so that what was there can still be shown.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size, size_t pos, Instruction& in)
        : m_bytes(bytes), m_size(size), m_pos(pos), m_in(in) {}

    size_t position() const { return m_pos; }
    bool failed() const { return m_in.cut_short; }

    uint8_t byte() {
        if (m_pos >= m_size) return fail();
        return m_bytes[m_pos++];
    }
    uint16_t word() {
        // m_pos never passes m_size, so the subtraction cannot wrap; with one byte left a word
        // read fails rather than reading beyond the end.
        if (m_size - m_pos < 2) return fail();
        uint16_t w = get_le16(m_bytes + m_pos);
        m_pos += 2;
        return w;
    }
    uint32_t code_address() {
        if (m_size - m_pos < 3) return fail();
        // A code address is a page byte and then a little-endian offset in that page: bytes 02 34
        // 12 give 2 * 0x4000 + 0x1234 = 0x9234.
        uint32_t at = m_bytes[m_pos] * CODE_PAGE_SIZE + get_le16(m_bytes + m_pos + 1);
        m_pos += 3;
        return at;
    }
    CodeOperand operand() {
        CodeOperand o;
        uint16_t w = word();
        switch (w) {
        case MARK_GLOBAL:
            o.value = word();
            o.form = OperandForm::global;
            // MARK_GLOBAL followed by MARK_INDIRECT adds a third word, the frame slot that holds
            // the global offset.
            if (o.value == MARK_INDIRECT) {
                o.form = OperandForm::global_indirect;
                o.value = word();
            }
            break;
        case MARK_IMMEDIATE:
            o.form = OperandForm::immediate;
            o.value = word();
            break;
        case MARK_IMAGE:
            o.form = OperandForm::image;
            o.address = code_address();
            break;
        case MARK_INDIRECT:
            o.form = OperandForm::local_indirect;
            o.value = word();
            break;
        default:
            o.value = w;
            // A word from MARK_INDIRECT upward that no case claims, such as MARK_NUMBER, cannot
            // start an operand; it is kept as a marker and faulted, but decoding goes on.
            o.form = w >= MARK_INDIRECT ? OperandForm::marker : OperandForm::local;
            if (o.form == OperandForm::marker) fault(DecodeFault::bad_operand);
        }
        return o;
    }
    void fault(DecodeFault f) {
        // Only the first fault is kept, so the text names the earliest problem.
        if (m_in.fault == DecodeFault::none) m_in.fault = f;
    }

private:
    uint8_t fail() {
        m_in.cut_short = true;
        // Moving to the end makes every later read fail at once, so position() reports size from
        // then on.
        m_pos = m_size;
        return 0;
    }

    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_pos;
    Instruction& m_in;
};

// Items up to the end word; a list that runs past the end stops there.
void read_list(Reader& r, Instruction& in) {
    for (;;) {
        uint16_t w = r.word();
        // A failed read also ends the list, and the item it would have started is not added.
        if (r.failed() || w == MARK_END_LIST) return;
        ListItem item;
        item.type_word = w;
        item.string = announces_string(in.op, w);
        item.operand = r.operand();
        in.items.push_back(item);
    }
}

void read_builtin(Reader& r, Instruction& in) {
    in.form = r.byte();
    // A routine number outside the list leaves no pattern to follow, so nothing more is read, and
    // decode_instruction stops its form loop.
    if (in.form < 1 || in.form > BUILTIN_COUNT) return r.fault(DecodeFault::bad_routine);
    const BuiltinInfo& routine = g_builtinList[in.form - 1];
    // For SYSPRTSTRG ("nna") this reads two operands, then a type word and a third operand, and no
    // result operand because its result is 0.
    for (size_t i = 0; routine.pattern[i]; ++i) {
        // PUTPCT's fifth argument is the picture table's code address.
        if (in.form == BI_PUTPCT && i == 4) {
            // Nothing goes to arg_types, string_args or operands here, so for PUTPCT those hold
            // four entries and the address is in targets.
            in.targets.push_back(r.code_address());
            continue;
        }
        uint16_t type = 0;
        bool string = routine.pattern[i] == 'c';
        if (routine.pattern[i] == 'a') {
            type = r.word(); // before the value it announces
            string = announces_string(in.op, type);
        }
        in.arg_types.push_back(type);
        in.string_args.push_back(string);
        in.operands.push_back(r.operand());
    }
    if (routine.result) in.operands.push_back(r.operand());
}

void read_index(Reader& r, Instruction& in) {
    in.form = r.byte();
    in.operands.push_back(r.operand());
    // The operand is read before the form is checked; even forms add a word and an operand, and
    // forms 1 to 4 add a further word, so form 2 reads operand, word, operand, word and form 7
    // reads only the operand.
    if (in.form < 1 || in.form > 8) return r.fault(DecodeFault::bad_index_form);
    if (in.form % 2 == 0) {
        in.words[0] = r.word();
        in.operands.push_back(r.operand());
    }
    if (in.form <= 4) in.words[1] = r.word();
}
} // namespace

Instruction decode_instruction(const uint8_t* bytes, size_t size, size_t pos) {
    Instruction in;
    in.pos = uint32_t(pos);
    Reader r(bytes, size, pos, in);
    in.op = r.byte();
    const OpcodeInfo& info = opcode_info(in.op);
    // A byte with no table entry has no form to follow; only the opcode byte is consumed, so end
    // is pos + 1 when that byte exists.
    if (!info.name) {
        in.fault = DecodeFault::not_an_opcode;
        in.end = uint32_t(r.position());
        return in;
    }
    size_t words = 0;
    for (const char* f = info.form; *f; ++f) {
        switch (*f) {
        case 'v':
            in.operands.push_back(r.operand());
            break;
        case 't':
            in.type_word = r.word();
            in.string = announces_string(in.op, in.type_word);
            break;
        case 'w':
            in.words[words++] = r.word();
            break;
        case 'j':
            in.targets.push_back(r.code_address());
            break;
        case 'P':
            in.words[0] = r.word();
            read_list(r, in);
            break;
        case 'I':
            read_list(r, in);
            break;
        case 'G': {
            in.operands.push_back(r.operand());
            in.words[0] = r.word();
            // Stops at the first failed read, so a large count against a short buffer adds no long
            // run of zero targets.
            for (uint16_t i = 0; i < in.words[0] && !r.failed(); ++i)
                in.targets.push_back(r.code_address());
            break;
        }
        case 'X':
            read_index(r, in);
            break;
        case 'B':
            read_builtin(r, in);
            break;
        }
        if (in.fault == DecodeFault::bad_routine || in.fault == DecodeFault::bad_index_form) break;
    }
    in.end = uint32_t(r.position());
    return in;
}

std::string decode_fault_text(const Instruction& in) {
    char at[16];
    // Positions are shown in hex: an instruction at 75 prints as 0x4B.
    std::snprintf(at, sizeof at, "0x%X", unsigned(in.pos));
    switch (in.fault) {
    case DecodeFault::not_an_opcode:
        return "unknown intermediate instruction at " + std::string(at);
    case DecodeFault::bad_operand:
        return "a marker word where an operand should be in the instruction at " + std::string(at);
    case DecodeFault::bad_routine:
        return "unknown built-in routine " + std::to_string(in.form) + " at " + at;
    case DecodeFault::bad_index_form:
        return "unknown array form " + std::to_string(in.form) + " at " + at;
    case DecodeFault::none:
        break;
    }
    // A fault is reported ahead of truncation, and a sound instruction gives an empty string.
    if (in.cut_short) return "the intermediate instruction at " + std::string(at) + " is cut short";
    return {};
}
