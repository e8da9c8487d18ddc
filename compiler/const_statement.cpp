// CONST: named constants, constant tables and picture tables. Values go to the
// data buffer and are laid out behind the code when the compile ends. A list of
// values may continue over several source lines with '\'.
#include <cstring>
#include <vector>

#include "compiler/code_buffer.h"
#include "compiler/scanners.h"
#include "compiler/statements.h"
#include "compiler/symbols.h"

namespace {

// Each bound of a CONST table must be below this, and the elements of all its dimensions together
// may not pass it: (127,127) gives 128 × 128 = 16384 and is taken, while (128,127) gives 16512 and
// is refused.
constexpr int MAX_TABLE_ELEMENTS = 16384;
// Largest width (the second value) and height (the fourth value) a picture table accepts.
constexpr int MAX_PICTURE_WIDTH = 159;
constexpr int MAX_PICTURE_HEIGHT = 96;
// Bytes added to the larger pixel layout when a picture's size is worked out.
constexpr int PICTURE_HEADER = 12;
constexpr uint32_t MAX_DECLARED_SIZE = 0xFFFF; // sizes are 16-bit fields

// Reads a list of values "v, v, ... }" that may go on over later source lines.
struct ValueList {
    // Its line_number is counted up once for each continuation line that is read.
    CompilerContext* ctx;
    // Starts as the statement text and, after a '\', points into line; pos is always an index into
    // whichever text is current.
    const char* text;
    int pos;
    // Holds the continuation line being read; each further '\' overwrites it.
    char line[LINE_CAPACITY];

    // Skips blanks and continuations; false when a '\' has no line after it.
    bool skip() {
        for (;;) {
            pos = skip_blanks(text, pos);
            if (text[pos] != '\\') return true;
            // The rest of this line is ignored; the next non-blank line goes on.
            for (;;) {
                // A '\' on the last line of the source fails the whole list with the definition
                // message.
                if (source_at_end()) return false;
                read_source_line(line, LINE_CAPACITY);
                ++ctx->line_number;
                pos = skip_blanks(line, 0);
                // Blank lines after a '\' are passed over, so the list goes on at the first line
                // that has text.
                if (line[pos]) break;
            }
            text = line;
            SourceLine* source = ctx->line.get();
            // The line the statement came from is marked as read to its end.
            source->position = uint16_t(std::strlen(source->text.data()));
        }
    }
    // A line end without '}' also ends the list, so a missing closing brace is not a failure.
    bool at_end() const { return text[pos] == '}' || text[pos] == '\0' || text[pos] == '\n'; }
};

// Only lower-case hex digits count, so 0xFF is refused where 0xff is read.
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f');
}

// One value of the kind the table takes, appended to bytes; false when the
// text there is none.
bool read_value(ValueList& list, int type, std::vector<uint8_t>& bytes) {
    const char* t = list.text + list.pos;
    int n = 0;
    if (type == TYPE_PICTURE) {
        // A picture value needs a lower-case "0x" and at least one hex digit and gives one byte; a
        // value fails as soon as a digit takes it past 0xFF, e.g. 0x1ff reaches 31 and then 511.
        if (t[0] != '0' || t[1] != 'x' || !is_hex(t[2])) return false;
        int value = 0;
        for (n = 2; is_hex(t[n]); ++n) {
            value = value * 16 + (is_digit(t[n]) ? t[n] - '0' : t[n] - 'a' + 10);
            if (value > 0xFF) return false;
        }
        bytes.push_back(uint8_t(value));
    } else if (type == TYPE_STRING) {
        if (t[0] != '"') return false;
        // The string ends at the next '"'; its text is stored and then zeros up to STRING_SIZE
        // bytes, so every string element takes the same room.
        const char* close = std::strchr(t + 1, '"');
        if (!close || close - t - 1 > MAX_STRING_TEXT) return false;
        size_t length = size_t(close - t - 1);
        bytes.insert(bytes.end(), t + 1, close);
        bytes.insert(bytes.end(), STRING_SIZE - length, 0);
        // n covers the text and both quotes.
        n = int(length) + 2;
    } else {
        bool negative = t[0] == '-';
        if (t[0] == '-' || t[0] == '+') n = 1;
        if (!is_digit(t[n])) return false;
        long value = read_decimal(t + n);
        while (is_digit(t[n]))
            ++n;
        // The number is cut to 16 bits and stored low byte first: 300 gives 2C 01, and -1 gives FF
        // FF.
        uint16_t word = uint16_t(negative ? -value : value);
        bytes.push_back(uint8_t(word));
        bytes.push_back(uint8_t(word >> 8));
    }
    list.pos += n;
    return true;
}

// The values from pos (behind '{') up to '}' or the end; 0 on success, else
// the message.
int read_values(CompilerContext* ctx, const char* text, int pos, int type, size_t limit,
                std::vector<uint8_t>& bytes) {
    ValueList list{ctx, text, pos, {}};
    size_t count = 0;
    for (;;) {
        if (!list.skip()) return MSG_CONST_DEFINITION;
        // An empty list "{}" ends here without error, and so does a trailing comma before '}' when
        // this is reached again after the comma.
        if (list.at_end()) return 0;
        if (!read_value(list, type, bytes)) return MSG_CONST_DEFINITION;
        // limit is the element count for a table and SIZE_MAX for a picture; the test comes after
        // the value is already appended.
        if (++count > limit) return MSG_CONST_ARRAY_BOUNDS;
        if (!list.skip()) return MSG_CONST_DEFINITION;
        if (list.at_end()) return 0;
        if (list.text[list.pos] != ',') return MSG_CONST_DEFINITION;
        ++list.pos;
    }
}

// Appends the table's bytes to the data buffer and enters it.
void new_const_table(CompilerContext* ctx, ArrayRecord table, const std::vector<uint8_t>& bytes) {
    // Tables are numbered from 1024 in definition order; the count grows even when the record
    // cannot be stored, so later numbers stay in step.
    table.number = uint16_t(1024 + ctx->const_table_count);
    table.kind = 2;
    // link is where the table's first byte lands in the data buffer.
    table.link = g_dataBuffer.position;
    for (uint8_t b : bytes)
        emit_byte(b, BUFFER_DATA);
    // The bytes are emitted either way; once the vector is full to its capacity, the record is
    // dropped and table_overflow is set.
    if (ctx->const_tables.size() < ctx->const_tables.capacity())
        ctx->const_tables.push_back(table);
    else
        ctx->table_overflow = true;
    ++ctx->const_table_count;
}

// "(" ")" "=" "{" of a picture table: 0 and the position behind '{', or the message.
int picture(CompilerContext* ctx, const char* text, int pos, const std::string& name) {
    pos = skip_blanks(text, pos);
    if (text[pos] != ')') return MSG_CONST_DEFINITION;
    pos += 1 + skip_separator(text, pos + 1);
    if (text[pos] != '{') return MSG_CONST_DEFINITION;
    std::vector<uint8_t> bytes;
    if (int failure = read_values(ctx, text, pos + 1, TYPE_PICTURE, SIZE_MAX, bytes))
        return failure;
    // The first four values must be 0, width, 0, height, with a width of at most 159 and a height
    // of at most 96.
    if (bytes.size() < 4 || bytes[0] != 0 || bytes[2] != 0 || bytes[1] > MAX_PICTURE_WIDTH ||
        bytes[3] > MAX_PICTURE_HEIGHT)
        return MSG_CONST_DEFINITION;
    int width = bytes[1], height = bytes[3];
    // The size is the header plus the larger of two bit-packed layouts: by rows, (width+7)/8 bytes
    // per row, or by columns, (height+7)/8 bytes per column. For example, width 16 and height 10
    // give 20 and 32, so 12 + 32 = 44 bytes.
    int rows = (width + 7) / 8 * height, columns = (height + 7) / 8 * width;
    size_t size = size_t(PICTURE_HEADER + (rows > columns ? rows : columns));
    // More values than that size fail, and fewer are padded with zeros.
    if (bytes.size() > size) return MSG_CONST_ARRAY_BOUNDS;
    bytes.resize(size, 0);
    ArrayRecord table;
    // The '!' kept on the name sets the picture apart from a table with the same name.
    table.name = name + "!";
    table.type = TYPE_PICTURE;
    // For a picture, extent1 and size both hold the byte count.
    table.extent1 = uint16_t(size);
    table.size = uint16_t(size);
    new_const_table(ctx, table, bytes);
    return 0;
}

int table(CompilerContext* ctx, const char* text, int pos, const std::string& name) {
    ArrayRecord table;
    table.name = name;
    table.type = ValueType(type_of_name(name));
    uint16_t extents[2] = {0, 0};
    int dimensions = 0;
    for (;;) {
        pos = skip_blanks(text, pos);
        // A bound must start right after '(' or ',' once blanks are skipped; a third bound is
        // refused only when it is reached.
        if (!is_digit(text[pos])) return MSG_CONST_DEFINITION;
        if (dimensions == 2) return MSG_TOO_MANY_DIMENSIONS;
        long bound = read_decimal(text + pos);
        if (bound >= MAX_TABLE_ELEMENTS) return MSG_CONST_DEFINITION;
        // The extent is the bound plus one, so (0) makes a one-element table and (9,4) makes one
        // of 10 by 5.
        extents[dimensions++] = uint16_t(bound + 1);
        while (is_digit(text[pos]))
            ++pos;
        pos = skip_blanks(text, pos);
        if (text[pos] == ')') break;
        if (text[pos] != ',') return MSG_CONST_DEFINITION;
        ++pos;
    }
    long elements = long(extents[0]) * (dimensions == 2 ? extents[1] : 1);
    if (elements > MAX_TABLE_ELEMENTS) return MSG_CONST_DEFINITION;
    uint32_t size = uint32_t(elements) * value_size(table.type);
    // Both size limits are tested before any value is read, so an oversized table fails before its
    // list is consumed.
    if (size > MAX_DECLARED_SIZE) return MSG_CONST_DEFINITION;
    pos += 1 + skip_separator(text, pos + 1);
    if (text[pos] != '{') return MSG_CONST_DEFINITION;
    std::vector<uint8_t> bytes;
    // At most elements values are taken, and any missing ones are zero after the resize.
    if (int failure = read_values(ctx, text, pos + 1, table.type, size_t(elements), bytes))
        return failure;
    bytes.resize(size, 0);
    table.dimensions = uint16_t(dimensions);
    table.extent1 = extents[0];
    table.extent2 = dimensions == 2 ? extents[1] : 0;
    table.size = uint16_t(size);
    new_const_table(ctx, table, bytes);
    return 0;
}

int named_constant(CompilerContext* ctx, const char* text, int pos, const std::string& name) {
    pos = skip_blanks(text, pos);
    if (text[pos] != '=') return MSG_CONST_DEFINITION;
    const char* value = text + skip_blanks(text, pos + 1);
    Operand* c;
    if (type_of_name(name) == TYPE_STRING) {
        if (value[0] != '"') return MSG_CONST_DEFINITION;
        const char* close = std::strchr(value + 1, '"');
        if (!close || close - value - 1 > MAX_STRING_TEXT) return MSG_CONST_DEFINITION;
        std::string bytes(value + 1, close);
        // A string constant keeps its exact length plus a NUL, unlike table strings, which are
        // padded to STRING_SIZE.
        c = new_image_constant(ctx, bytes.c_str(), int(bytes.size()) + 1, TYPE_STRING);
    } else {
        int n = value[0] == '-' || value[0] == '+' ? 1 : 0;
        long number = read_decimal(value + n);
        // As in tables, the value is cut to 16 bits and stored low byte first.
        uint16_t word = uint16_t(value[0] == '-' ? -number : number);
        char bytes[2] = {char(word), char(word >> 8)};
        c = new_image_constant(ctx, bytes, 2, TYPE_NUMBER);
    }
    c->name = name;
    return 0;
}

} // namespace

bool handle_const(CompilerContext* ctx, Statement* st) {
    const char* text = st->text.data();
    int pos = skip_blanks(text, st->position);
    std::string name;
    int length = scan_name(text + pos, name);
    if (!length) return fail_with(MSG_CONST_DEFINITION);
    pos += length;
    int failure;
    // The form is chosen by what directly follows the name: "NAME!(" makes a picture, "NAME(" a
    // table, and anything else a plain constant, so a blank before '(' leads to the '=' test.
    if (text[pos] == '!' && text[pos + 1] == '(')
        failure = picture(ctx, text, pos + 2, name);
    else if (text[pos] == '(')
        failure = table(ctx, text, pos + 1, name);
    else
        failure = named_constant(ctx, text, pos, name);
    // Each helper returns 0 or a message number, which is turned here into the handler's failure
    // result.
    return failure ? fail_with(CompileMessage(failure)) : false;
}
