#include "compiler/code_buffer.h"

#include <algorithm>
#include <new>

#include "compiler/source_lines.h"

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
    return opcode_reserve(opcode);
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

bool add_pending(CompilerContext* ctx, PendingSort sort, const std::string& name, uint16_t number) {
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
    size_t room = capacity > 0 ? size_t(capacity - 1) : 0;
    SourceLineSpan span = source_line_span(b.bytes.get(), b.capacity, b.position, room);
    std::copy(b.bytes.get() + span.begin, b.bytes.get() + span.end, destination);
    b.position = uint32_t(span.next);
    if (capacity > 0) destination[span.end - span.begin] = '\0';
}
