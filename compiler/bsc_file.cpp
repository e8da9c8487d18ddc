/*
 * Finishes a compile into the image held in the code buffer. layout_constants copies each
 * procedure's DATA block, then image constants, then constant tables from the data buffer to
 * page-fitted places after the code, and rewrites each item's link from its data-buffer offset to
 * its code position. resolve_references then writes those positions, procedure entries, frame
 * sizes and label addresses into the bytes left blank at each pending reference, so it must run
 * after layout. write_header appends the picture-table trailer and fills the fixed header fields
 * at the buffer's start.
 */
#include "compiler/bsc_file.h"

#include <cstring>

#include "compiler/code_buffer.h"
#include "compiler/symbols.h"
#include "platform/gb2312.h"

namespace {

// Where a block of this size goes: here when it fits into the rest of the page,
// else at the next page start. False past the code buffer's size.
bool place_block(uint32_t size, uint32_t* at) {
    // With a 10-byte block and only 4 bytes left in the page, pos moves to the page end; a block
    // that fits stays at the current position.
    uint32_t pos = g_codeBuffer.position;
    uint32_t page_end = (page_of(pos) + 1) * CODE_PAGE_SIZE;
    if (pos + size > page_end) pos = page_end;
    if (uint64_t(pos) + size > CODE_BUFFER_SIZE) return false;
    // The absolute seek moves the write position and the high-water mark; skipped bytes keep what
    // the buffer held.
    seek_buffer(BUFFER_CODE, pos, 0);
    *at = pos;
    return true;
}

// Copies data-buffer bytes to the code write position; false when they are not there.
bool copy_data(uint32_t from, uint32_t size) {
    // Reads only below the data buffer's high-water mark, and only while that mark lies inside its
    // capacity.
    if (uint64_t(from) + size > g_dataBuffer.high || g_dataBuffer.high > g_dataBuffer.capacity)
        return false;
    for (uint32_t i = 0; i < size; ++i)
        emit_byte(g_dataBuffer.bytes[from + i]);
    return true;
}

bool layout_data(CompilerContext* ctx, ProcRecord* proc) {
    // The first pass totals the procedure's DATA sizes so the block is placed once and its items
    // then follow each other in one run.
    uint32_t size = 0;
    for (const Operand& c : ctx->constants)
        if (c.kind == KIND_DATA && uint16_t(c.value) == proc->number) size += c.offset;
    // With no DATA, data_placed is not set here, and the procedure's REF_DATA_POINTER later gets
    // count 0 and address 0.
    if (!proc->has_data || size == 0) return true;
    if (!place_block(size, &proc->data_position)) return false;
    for (const Operand& c : ctx->constants)
        if (c.kind == KIND_DATA && uint16_t(c.value) == proc->number &&
            !copy_data(c.link, c.offset))
            return false;
    proc->data_placed = true;
    return true;
}

void patch_word(uint32_t at, uint16_t value) {
    uint32_t saved = g_codeBuffer.position;
    g_codeBuffer.position = at;
    emit_word(value);
    g_codeBuffer.position = saved;
}

void patch_code_address(uint32_t at, uint32_t target) {
    uint32_t saved = g_codeBuffer.position;
    patch_address(target, at);
    g_codeBuffer.position = saved;
}

void put_header_byte(uint32_t at, uint8_t value) {
    // Writes the byte directly, leaving position and high unchanged; an index past the capacity is
    // ignored.
    if (at < g_codeBuffer.capacity) g_codeBuffer.bytes[at] = value;
}

} // namespace

bool layout_constants(CompilerContext* ctx) {
    if (g_codeBuffer.overflow || g_codeBuffer.position > CODE_BUFFER_SIZE) return false;
    for (int i = ctx->proc_count - 1; i >= 0; --i)
        if (!layout_data(ctx, &ctx->procs[size_t(i)])) return false;
    for (auto it = ctx->constants.rbegin(); it != ctx->constants.rend(); ++it) {
        if (it->kind != KIND_IMAGE) continue;
        uint32_t from = it->link;
        // from is taken first because place_block overwrites link with the block's code position,
        // which resolve_references later reads.
        if (!place_block(it->offset, &it->link) || !copy_data(from, it->offset)) return false;
    }
    for (auto it = ctx->const_tables.rbegin(); it != ctx->const_tables.rend(); ++it) {
        uint32_t from = it->link;
        if (!place_block(it->size, &it->link) || !copy_data(from, it->size)) return false;
    }
    return !g_codeBuffer.overflow;
}

bool resolve_references(CompilerContext* ctx, int* line, PendingRef* failed) {
    for (auto it = ctx->pending.rbegin(); it != ctx->pending.rend(); ++it) {
        const PendingRef& ref = *it;
        ProcRecord* proc = nullptr;
        switch (ref.sort) {
        case REF_PROC_ENTRY:
        case REF_DECLARED_ENTRY:
        case REF_FRAME_SIZE:
        case REF_DECLARED_FRAME:
            proc = find_proc_record(ctx, ref.name);
            if (!proc) break;
            // Needs both entry sorts to compare no higher than REF_DECLARED_ENTRY and both frame
            // sorts to compare higher.
            if (ref.sort <= REF_DECLARED_ENTRY)
                patch_code_address(ref.position, proc->entry);
            else
                patch_word(ref.position, uint16_t(proc->variable_size));
            continue;
        case REF_LABEL: {
            uint32_t target = find_label(ctx, ref.name);
            if (target == 1) break;
            patch_code_address(ref.position, target);
            continue;
        }
        case REF_IMAGE_CONSTANT: {
            // Image constants and tables are numbered from 1024, so number 1026 reads index 2;
            // numbers below 1024 fail.
            size_t index = size_t(ref.number - 1024);
            if (ref.number < 1024 || index >= ctx->constants.size()) break;
            patch_code_address(ref.position, ctx->constants[index].link);
            continue;
        }
        case REF_CONST_TABLE: {
            size_t index = size_t(ref.number - 1024);
            if (ref.number < 1024 || index >= ctx->const_tables.size()) break;
            patch_code_address(ref.position, ctx->const_tables[index].link);
            continue;
        }
        case REF_DATA_POINTER: {
            proc = ref.name.empty() ? &ctx->procs[0] : find_proc_record(ctx, ref.name);
            if (!proc) break;
            // These 5 bytes are the word count and the 3-byte address that call_procedure reserves
            // with its seek of 5.
            uint16_t count = proc->data_placed ? uint16_t(proc->data_count) : 0;
            patch_word(ref.position, count);
            patch_code_address(ref.position + 2, proc->data_placed ? proc->data_position : 0);
            continue;
        }
        default:
            continue;
        }
        *line = ref.line;
        if (failed) *failed = ref;
        return false;
    }
    return true;
}

void write_header(CompilerContext* ctx) {
    // The trailer: the picture tables, by their offset in the file.
    uint32_t constants_end = g_codeBuffer.position;
    uint16_t pictures = 0;
    for (const ArrayRecord& t : ctx->const_tables)
        if (t.type == TYPE_PICTURE) ++pictures;
    emit_word(pictures);
    for (const ArrayRecord& t : ctx->const_tables)
        if (t.type == TYPE_PICTURE) emit_dword(t.link);

    for (uint32_t i = 0; i < BSC_MAIN_DATA; ++i)
        put_header_byte(i, 0);
    put_header_byte(BSC_TAG, BSC_TAG_VALUE);
    // The name field holds 31 bytes and a NUL; a longer name is cut before a
    // character that would not fit whole.
    // Paths are UTF-8 here; the file holds GB2312. A name that does not
    // convert (already GB2312 bytes, say) is kept as it is.
    std::string name;
    if (!utf8_to_gb2312(ctx->program_name, name)) name = ctx->program_name;
    size_t keep = 0;
    while (keep < name.size()) {
        // A byte of 0x80 or more starts a two-byte character; with a limit of 31, thirty single
        // bytes followed by such a character keep 30, since 32 would pass the limit.
        size_t width = uint8_t(name[keep]) >= 0x80 ? 2 : 1;
        if (keep + width > size_t(MAX_STRING_TEXT) || keep + width > name.size()) break;
        keep += width;
    }
    for (size_t i = 0; i < keep; ++i)
        put_header_byte(uint32_t(BSC_NAME + i), uint8_t(name[i]));
    static const char maker[] = "KOV LTD.";
    for (size_t i = 0; i < sizeof maker - 1; ++i)
        put_header_byte(uint32_t(BSC_MAKER + i), uint8_t(maker[i]));
    put_header_byte(BSC_TAG2, BSC_TAG_VALUE);
    put_header_byte(BSC_GLOBAL_SIZE, uint8_t(ctx->global_size));
    put_header_byte(BSC_GLOBAL_SIZE + 1, uint8_t(ctx->global_size >> 8));
    uint32_t length = constants_end - BSC_MAIN_DATA;
    for (int i = 0; i < 4; ++i)
        put_header_byte(BSC_LENGTH + uint32_t(i), uint8_t(length >> (8 * i)));
}
