#include "code_buffer.h"

#include <new>

ByteBuffer g_sourceBuffer;
ByteBuffer g_codeBuffer;
ByteBuffer g_dataBuffer;

// Set after a test instruction: the OP_JMP that follows it must stay with it.
static bool g_afterTest = false;

bool allocate_buffer(ByteBuffer& buffer, uint32_t capacity) {
    buffer = ByteBuffer{};
    buffer.bytes.reset(new (std::nothrow) uint8_t[capacity ? capacity : 1]());
    if (!buffer.bytes) return false;
    buffer.capacity = capacity;
    return true;
}

void free_buffer(ByteBuffer& buffer) {
    buffer = ByteBuffer{};
}

void release_buffers() {
    free_buffer(g_sourceBuffer);
    free_buffer(g_codeBuffer);
    free_buffer(g_dataBuffer);
    g_afterTest = false;
}

static ByteBuffer& buffer_of(int number) {
    switch (number) {
    case BUFFER_SOURCE:
        return g_sourceBuffer;
    case BUFFER_DATA:
        return g_dataBuffer;
    default:
        return g_codeBuffer;
    }
}

static void put(ByteBuffer& b, uint8_t value) {
    if (b.position < b.capacity)
        b.bytes[b.position] = value;
    else
        b.overflow = true;
    ++b.position;
    if (b.position > b.high) b.high = b.position;
}

void emit_byte(uint8_t value, int buffer) {
    put(buffer_of(buffer), value);
}

void emit_word(uint16_t value, int buffer) {
    ByteBuffer& b = buffer_of(buffer);
    put(b, uint8_t(value));
    put(b, uint8_t(value >> 8));
}

void emit_dword(uint32_t value, int buffer) {
    emit_word(uint16_t(value), buffer);
    emit_word(uint16_t(value >> 16), buffer);
}

void seek_buffer(int buffer, int64_t amount, int origin) {
    ByteBuffer& b = buffer_of(buffer);
    int64_t from = origin == 0 ? 0 : origin == 1 ? int64_t(b.position) : int64_t(b.high);
    if (buffer == BUFFER_SOURCE && origin == 2) from = b.capacity;
    int64_t to = from + amount;
    if (to < 0) to = 0;
    if (buffer == BUFFER_SOURCE && to > int64_t(b.capacity)) to = b.capacity;
    if (to > int64_t(UINT32_MAX)) to = UINT32_MAX;
    b.position = uint32_t(to);
    if (b.position > b.high) b.high = b.position;
    if (b.position > b.capacity) b.overflow = true;
}

void emit_address(uint32_t target) {
    uint32_t page = page_of(target);
    emit_byte(uint8_t(page));
    emit_word(uint16_t(target - page * CODE_PAGE_SIZE));
}

void patch_address(uint32_t target, uint32_t at) {
    g_codeBuffer.position = at;
    emit_address(target);
}

int reserve_size(uint8_t opcode) {
    switch (opcode) {
    case 0x05:
    case 0x11:
    case 0x14:
    case 0x2C:
    case 0x5C:
    case 0x5D:
    case 0x5E:
        return 1;
    case 0x12:
    case 0x1D:
    case 0x1E:
        return 4;
    case 0x03:
    case 0x08:
    case 0x0D:
    case 0x0E:
    case 0x10:
    case 0x1F:
    case 0x20:
    case 0x24:
    case 0x25:
    case 0x2D:
    case 0x36:
        return 7;
    case 0x26:
        return 9;
    case 0x59:
        return 10;
    case 0x3A:
    case 0x3C:
    case 0x4E:
        return 13;
    case 0x51:
    case 0x53:
    case 0x57:
        return 15;
    case 0x58:
    case 0x5A:
        return 18;
    case 0x1B:
    case 0x37:
    case 0x38:
    case 0x3B:
    case 0x3D:
    case 0x3E:
    case 0x43:
    case 0x46:
    case 0x47:
    case 0x4A:
    case 0x4B:
    case 0x4C:
    case 0x4D:
    case 0x4F:
    case 0x50:
        return 19;
    case 0x39:
    case 0x3F:
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x44:
    case 0x45:
        return 21;
    case 0x52:
        return 28;
    case 0x27:
        return 39;
    case 0x21:
    case 0x2A:
        return 83;
    case 0x28:
        return 85;
    case 0x5B:
        return 95;
    default:
        return 0;
    }
}

// Instructions that are always followed by the OP_JMP they may skip.
static bool is_test(uint8_t opcode) {
    switch (opcode) {
    case OP_CASEEQ:
    case OP_DOUNTIL:
    case OP_DOWHILE:
    case OP_ELSEIF:
    case OP_FORTEST:
    case OP_IF:
    case OP_LOOPUNTIL:
    case OP_LOOPWHILE:
    case OP_WHILE:
        return true;
    default:
        return false;
    }
}

// A page-break jump is 4 bytes; the room checked for an instruction is its
// reserve and 4 bytes behind it, so the next break jump always fits whole in
// its page. STOP (no reserve) and RESTORE (a 5-byte record behind a reserve of
// 1) count with their real length. A test instruction also makes room for its
// own jump, which then follows it without a check: the test skips exactly
// those 4 bytes.
void emit_op(uint8_t opcode) {
    bool jump_of_test = g_afterTest && opcode == OP_JMP;
    g_afterTest = is_test(opcode);
    if (!jump_of_test) {
        uint32_t room = uint32_t(reserve_size(opcode));
        if (opcode == OP_RESTORE) room = 6;
        if (room == 0) room = 1;
        room += 4;
        if (g_afterTest) room += 4;
        uint32_t pos = g_codeBuffer.position;
        uint32_t page_end = (page_of(pos) + 1) * CODE_PAGE_SIZE;
        // Only a list instruction longer than its reserve can leave less than
        // 4 bytes; then the next instruction runs on into the next page, which
        // the interpreter reads as one contiguous block.
        if (pos + room > page_end && pos + 4 <= page_end) {
            put(g_codeBuffer, OP_JMP);
            emit_address(page_end);
            g_codeBuffer.position = page_end;
            if (g_codeBuffer.position > g_codeBuffer.high) g_codeBuffer.high = page_end;
        }
    }
    put(g_codeBuffer, opcode);
}

void emit_temp_offset(CompilerContext* ctx, uint16_t offset) {
    ProcRecord* proc = ctx->current;
    if (proc->fixup_count < MAX_FIXUPS + STATEMENT_HEADROOM)
        proc->fixups[proc->fixup_count] = TempFixup{offset, g_codeBuffer.position};
    else
        ctx->table_overflow = true;
    ++proc->fixup_count;
    emit_word(offset);
}

void apply_temp_fixups(ProcRecord* proc) {
    uint32_t saved = g_codeBuffer.position;
    int stored = proc->fixup_count < MAX_FIXUPS + STATEMENT_HEADROOM
                     ? proc->fixup_count
                     : MAX_FIXUPS + STATEMENT_HEADROOM;
    for (int i = stored - 1; i >= 0; --i) {
        g_codeBuffer.position = proc->fixups[i].position;
        emit_word(uint16_t(proc->variable_size + proc->fixups[i].offset));
    }
    g_codeBuffer.position = saved;
}

bool add_pending(CompilerContext* ctx, uint8_t sort, const std::string& name, uint16_t number) {
    if (ctx->pending.size() >= MAX_PENDING) return false;
    ctx->pending.push_back(
        PendingRef{g_codeBuffer.position, sort, name, number, uint16_t(ctx->line_number)});
    return true;
}

bool emit_operand(CompilerContext* ctx, const Operand& operand) {
    switch (operand.kind) {
    case KIND_GLOBAL:
        emit_word(MARK_GLOBAL);
        emit_word(operand.offset);
        return true;
    case KIND_IMAGE:
        emit_word(MARK_IMAGE);
        if (!add_pending(ctx, REF_IMAGE_CONSTANT, {}, operand.number)) return false;
        seek_buffer(BUFFER_CODE, 3, 1);
        return true;
    case KIND_TEMP:
        emit_temp_offset(ctx, operand.offset);
        return true;
    case KIND_IMMEDIATE:
        emit_word(MARK_IMMEDIATE);
        emit_word(uint16_t(operand.value));
        return true;
    case KIND_LOCAL_INDIRECT:
        emit_word(MARK_INDIRECT);
        emit_temp_offset(ctx, operand.offset);
        return true;
    case KIND_GLOBAL_INDIRECT:
        emit_word(MARK_GLOBAL);
        emit_word(MARK_INDIRECT);
        emit_temp_offset(ctx, operand.offset);
        return true;
    default:
        emit_word(operand.offset);
        return true;
    }
}

void read_source_line(char* destination, int capacity) {
    ByteBuffer& b = g_sourceBuffer;
    int n = 0;
    while (b.position < b.capacity) {
        uint8_t c = b.bytes[b.position];
        if (c == '\n') {
            ++b.position;
            break;
        }
        if (c == '\r') {
            // The byte after a CR is taken to be its LF.
            b.position += b.position + 1 < b.capacity ? 2 : 1;
            break;
        }
        if (n >= capacity - 1) break;
        destination[n++] = char(c);
        ++b.position;
    }
    if (capacity > 0) destination[n] = '\0';
}
