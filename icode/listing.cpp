#include "icode/listing.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "icode/builtins.h"
#include "icode/intermediate_code.h"
#include "platform/byte_order.h"
#include "platform/gb2312.h"

namespace {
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

// Reads one instruction's operands; a read past the end marks the decode failed.
class Decoder {
public:
    Decoder(const uint8_t* code, size_t size, uint32_t origin)
        : m_code(code), m_size(size), m_origin(origin) {}

    size_t position() const { return m_pos; }
    void seek(size_t pos) { m_pos = pos; }
    bool failed() const { return m_failed; }
    bool at_end() const { return m_pos >= m_size; }
    uint32_t address() const { return m_origin + uint32_t(m_pos); }
    const std::set<uint32_t>& data_addresses() const { return m_data; }

    uint8_t peek() const { return m_pos < m_size ? m_code[m_pos] : 0; }
    uint8_t byte() {
        if (m_pos + 1 > m_size) return fail();
        return m_code[m_pos++];
    }
    uint16_t word() {
        if (m_pos + 2 > m_size) return fail();
        uint16_t w = get_le16(m_code + m_pos);
        m_pos += 2;
        return w;
    }
    uint32_t code_address() {
        if (m_pos + 3 > m_size) return fail();
        uint32_t at = m_code[m_pos] * CODE_PAGE_SIZE + get_le16(m_code + m_pos + 1);
        m_pos += 3;
        return at;
    }

    std::string jump() { return "@" + hex_address(code_address()); }
    std::string data(uint32_t at) {
        m_data.insert(at);
        return "@" + hex_address(at);
    }
    std::string type() {
        uint16_t w = word();
        if (w == MARK_NUMBER) return "num";
        if (w == MARK_STRING) return "str";
        return "type?" + hex_word(w);
    }
    std::string value() {
        uint16_t w = word();
        switch (w) {
        case MARK_GLOBAL: {
            uint16_t g = word();
            if (g == MARK_INDIRECT) return "G[L" + std::to_string(word()) + "]";
            return "G" + std::to_string(g);
        }
        case MARK_IMMEDIATE:
            return "#" + std::to_string(int16_t(word()));
        case MARK_IMAGE:
            return "K" + data(code_address());
        case MARK_INDIRECT:
            return "[L" + std::to_string(word()) + "]";
        default:
            if (w >= MARK_INDIRECT) return "mark?" + hex_word(w);
            return "L" + std::to_string(w);
        }
    }

private:
    uint8_t fail() {
        m_failed = true;
        m_pos = m_size;
        return 0;
    }

    const uint8_t* m_code;
    size_t m_size;
    uint32_t m_origin;
    size_t m_pos = 0;
    bool m_failed = false;
    std::set<uint32_t> m_data;
};

std::string join(const std::string& a, const std::string& b) {
    return a.empty() ? b : a + ", " + b;
}

std::string builtin_operands(Decoder& d) {
    uint8_t number = d.byte();
    if (number < 1 || number > BUILTIN_COUNT) return "routine?" + std::to_string(number);
    const BuiltinInfo& routine = g_builtinList[number - 1];
    std::string text = routine.name;
    std::string args;
    for (size_t i = 0; routine.pattern[i]; ++i) {
        if (number == BI_PUTPCT && i == 4)
            args = join(args, "K" + d.data(d.code_address()));
        else if (routine.pattern[i] == 'a') {
            std::string type = d.type(); // before the value it announces
            args = join(args, type + " " + d.value());
        } else
            args = join(args, d.value());
    }
    if (!args.empty()) text += " " + args;
    if (routine.result) text += " -> " + d.value();
    return text;
}

std::string list_operands(Decoder& d, bool with_length) {
    std::string text;
    if (with_length) text = "len " + std::to_string(d.word());
    std::string items;
    for (;;) {
        uint16_t w = d.word();
        if (d.failed() || w == MARK_END_LIST) break;
        d.seek(d.position() - 2);
        std::string type = d.type();
        items = join(items, type + " " + d.value());
    }
    return text.empty() ? items : items.empty() ? text : text + "; " + items;
}

std::string index_operands(Decoder& d) {
    uint8_t form = d.byte();
    std::string text = "form " + std::to_string(form) + "; " + d.value();
    if (form < 1 || form > 8) return text;
    if (form % 2 == 0) {
        text += ", dim " + std::to_string(d.word());
        text += ", " + d.value();
    }
    if (form <= 4) text += ", base " + std::to_string(d.word());
    return text;
}

std::string ongosub_operands(Decoder& d) {
    std::string text = d.value();
    uint16_t count = d.word();
    text += "; " + std::to_string(count) + ":";
    for (uint16_t i = 0; i < count && !d.failed(); ++i)
        text += " " + d.jump();
    return text;
}

std::string frame_operands(Decoder& d) {
    std::string text = "callee " + std::to_string(d.word());
    text += ", caller " + std::to_string(d.word());
    text += ", data " + std::to_string(d.word());
    return text + " " + d.data(d.code_address());
}

// One instruction from the decoder's position, without its address; empty at
// a byte that is no opcode.
std::string instruction(Decoder& d) {
    uint8_t opcode = d.byte();
    const OpcodeInfo& info = opcode_info(opcode);
    if (!info.name) return {};
    std::string text = info.name;
    std::string operands;
    std::string_view form = info.form;
    if (opcode == OP_FRAME) {
        operands = frame_operands(d);
    } else if (opcode == OP_RESTORE) {
        operands = "data " + std::to_string(d.word());
        operands += " " + d.data(d.code_address());
    } else {
        for (char kind : form) {
            switch (kind) {
            case 'v':
                operands = join(operands, d.value());
                break;
            case 't':
                operands = join(operands, d.type());
                break;
            case 'w':
                operands = join(operands, std::to_string(d.word()));
                break;
            case 'j':
                operands = join(operands,
                                opcode == OP_LDCONST ? "K" + d.data(d.code_address()) : d.jump());
                break;
            case 'P':
                operands = list_operands(d, true);
                break;
            case 'I':
                operands = list_operands(d, false);
                break;
            case 'G':
                operands = ongosub_operands(d);
                break;
            case 'X':
                operands = index_operands(d);
                break;
            case 'B':
                operands = builtin_operands(d);
                break;
            }
        }
    }
    if (!operands.empty()) text += " " + operands;
    if (d.failed()) text += " (cut short)";
    return text;
}

// The code from the decoder's position up to end: instruction lines, and runs
// of zero bytes (the rest of a page behind its page-break jump) as one line.
std::string sweep(Decoder& d, size_t end, bool addresses) {
    std::string out;
    while (d.position() < end && !d.failed()) {
        uint32_t at = d.address();
        std::string prefix = addresses ? hex_address(at) + "  " : "";
        size_t start = d.position();
        uint8_t first = d.byte();
        if (first == 0) {
            size_t zeros = 1;
            while (d.position() < end && d.peek() == 0) {
                d.byte();
                ++zeros;
            }
            out += prefix + "(" + std::to_string(zeros) + " zero bytes)\n";
            continue;
        }
        d.seek(start);
        std::string line = instruction(d);
        if (line.empty()) {
            d.seek(start + 1);
            out += prefix + "byte " + hex_word(first).substr(2) + "\n";
            continue;
        }
        out += prefix + line + "\n";
    }
    return out;
}

std::string hex_bytes(const uint8_t* bytes, size_t count) {
    std::string text;
    char two[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(two, sizeof two, "%s%02X", i ? " " : "", bytes[i]);
        text += two;
    }
    return text;
}

std::string text_field(const uint8_t* bytes, size_t size) {
    size_t length = 0;
    while (length < size && bytes[length])
        ++length;
    return gb2312_to_utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes), length));
}
} // namespace

std::string list_code(const uint8_t* code, size_t size, uint32_t origin, bool addresses) {
    Decoder d(code, size, origin);
    return sweep(d, size, addresses);
}

std::string list_bsc(const uint8_t* bytes, size_t size) {
    if (size < BSC_CODE_START) return "not a .bsc file: " + std::to_string(size) + " bytes\n";
    std::string out;
    out += "name     " + text_field(bytes + BSC_NAME, BSC_MAKER - BSC_NAME) + "\n";
    out += "maker    " + text_field(bytes + BSC_MAKER, BSC_TAG2 - BSC_MAKER) + "\n";
    uint16_t global_size = get_le16(bytes + BSC_GLOBAL_SIZE);
    uint32_t length = get_le32(bytes + BSC_LENGTH);
    uint64_t constants_end = uint64_t(BSC_MAIN_DATA) + length;
    out += "globals  " + std::to_string(global_size) + " bytes\n";
    out += "length   " + std::to_string(length) + " bytes (to " +
           hex_address(uint32_t(constants_end)) + ")\n";
    uint16_t data_count = get_le16(bytes + BSC_MAIN_DATA);
    uint32_t data_at =
        bytes[BSC_MAIN_DATA + 2] * CODE_PAGE_SIZE + get_le16(bytes + BSC_MAIN_DATA + 3);
    out += "data     " + std::to_string(data_count) + " items @" + hex_address(data_at) + "\n";

    // The code runs from behind the header to the first data block it names.
    size_t end = std::min<uint64_t>(size, std::max<uint64_t>(constants_end, BSC_CODE_START));
    {
        Decoder scout(bytes, end, 0);
        scout.seek(BSC_CODE_START);
        sweep(scout, end, true);
        std::set<uint32_t> data = scout.data_addresses();
        if (data_count) data.insert(data_at);
        for (uint32_t at : data)
            if (at >= BSC_CODE_START && at < end) {
                end = at;
                break;
            }
    }
    out += "code\n";
    Decoder d(bytes, end, 0);
    d.seek(BSC_CODE_START);
    out += sweep(d, end, true);
    size_t data_end = std::min<uint64_t>(size, std::max<uint64_t>(constants_end, end));
    for (size_t at = end; at < data_end; at += 16) {
        size_t count = std::min<size_t>(16, data_end - at);
        out += hex_address(uint32_t(at)) + "  data " + hex_bytes(bytes + at, count) + "\n";
    }
    if (data_end + 2 <= size) {
        uint16_t pictures = get_le16(bytes + data_end);
        out += hex_address(uint32_t(data_end)) + "  pictures " + std::to_string(pictures);
        for (uint16_t i = 0; i < pictures && data_end + 2 + 4 * (i + 1) <= size; ++i)
            out += " @" + hex_address(get_le32(bytes + data_end + 2 + 4 * i));
        out += "\n";
    }
    return out;
}
