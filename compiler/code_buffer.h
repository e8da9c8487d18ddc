// The three byte buffers of a compile and every operation that writes code.
#pragma once

#include <cstdint>
#include <memory>

#include "compiler/compiler_context.h"
#include "icode/intermediate_code.h"

enum BufferNumber { BUFFER_SOURCE = 1, BUFFER_CODE = 2, BUFFER_DATA = 3 };

// A fixed block with a write position and a high-water mark, both counted from
// its base. Writes past the end are dropped and remembered in overflow, so that
// emitting never fails and the end of the compile can report the excess.
struct ByteBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t capacity = 0;
    uint32_t position = 0;
    uint32_t high = 0;
    bool overflow = false;
};

extern ByteBuffer g_sourceBuffer;
extern ByteBuffer g_codeBuffer;
extern ByteBuffer g_dataBuffer;

// Allocates a buffer (false when memory is short) or frees it.
bool allocate_buffer(ByteBuffer& buffer, uint32_t capacity);
void free_buffer(ByteBuffer& buffer);
// Frees all three and forgets the page-break state.
void release_buffers();

void emit_byte(uint8_t value, int buffer = BUFFER_CODE);
void emit_word(uint16_t value, int buffer = BUFFER_CODE);
void emit_dword(uint32_t value, int buffer = BUFFER_CODE);
void seek_buffer(int buffer, int64_t amount, int origin);
// The opcode, preceded by a page-break jump when the instruction's reserve does
// not fit into the rest of the current page.
void emit_op(uint8_t opcode);
// The 3-byte code address of a code-buffer position, at the write position.
void emit_address(uint32_t target);
// The same at position at; the write position is left behind the 3 bytes.
void patch_address(uint32_t target, uint32_t at);
// An operand's encoding, with its temporary fix-up or pending reference.
// False only when a pending reference cannot be recorded.
bool emit_operand(CompilerContext* ctx, const Operand& operand);
// Writes a temporary's provisional offset and records the fix-up.
void emit_temp_offset(CompilerContext* ctx, uint16_t offset);
// Adds the procedure's variable area size to every recorded temporary offset.
void apply_temp_fixups(ProcRecord* proc);
// Records a reference to patch at the current code position when the compile
// ends; false when the list is full.
bool add_pending(CompilerContext* ctx, PendingSort sort, const std::string& name, uint16_t number);

inline uint32_t code_position() {
    return g_codeBuffer.position;
}
inline uint32_t page_of(uint32_t position) {
    return position >> 14;
}

// The next source line without its end, NUL-terminated, at most capacity - 1 bytes.
void read_source_line(char* destination, int capacity);
inline bool source_at_end() {
    return g_sourceBuffer.position >= g_sourceBuffer.capacity;
}

// Reserve size of an opcode: the room it needs in its page.
int reserve_size(uint8_t opcode);
