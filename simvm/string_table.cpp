#include "string_table.h"

#include "machine.h"
#include "mem_vct.h"

#include <cstring>

namespace {

StringEntry* Entry(int64_t n) {
    if (n < 1 || n > Machine.StringCapacity || !Machine.Strings) return nullptr;
    return &Machine.Strings[n - 1];
}

uint32_t BoundedLength(const uint8_t* text, uint32_t room) {
    const void* zero = std::memchr(text, 0, room);
    return zero ? uint32_t(static_cast<const uint8_t*>(zero) - text) : room;
}

} // namespace

StringRef ResolveString(uint32_t reference) {
    StringRef ref;
    int32_t v = int32_t(reference);
    if (v < 0) {
        StringEntry* e = Entry(-int64_t(v));
        if (!e || !e->Buffer || e->Capacity <= 0) return ref;
        ref.Text = e->Buffer;
        ref.Room = uint32_t(e->Capacity);
        ref.Entry = int32_t(-int64_t(v));
    } else if (v > 0 && reference < Machine.MemorySize) {
        ref.Text = Machine.Memory + reference;
        ref.Room = Machine.MemorySize - reference;
    } else {
        return ref;
    }
    ref.Length = BoundedLength(ref.Text, ref.Room);
    return ref;
}

bool CreateStringTable() {
    uint32_t bytes = kStringTableStep * sizeof(StringEntry);
    auto* table = static_cast<StringEntry*>(MemAlloc(bytes));
    if (!table) return false;
    std::memset(table, 0, bytes);
    Machine.Strings = table;
    Machine.StringCapacity = kStringTableStep;
    return true;
}

void ReleaseStringTable() {
    if (Machine.Strings) MemFree(Machine.Strings);
    Machine.Strings = nullptr;
    Machine.StringCapacity = 0;
}

void ResetStrings() {
    for (int32_t i = 0; i < Machine.StringCapacity && Machine.Strings; ++i) {
        StringEntry& e = Machine.Strings[i];
        if (!e.Buffer) continue;
        MemFree(e.Buffer);
        e = StringEntry{};
    }
}

int32_t NewString() {
    for (int32_t i = 0; i < Machine.StringCapacity; ++i) {
        if (Machine.Strings[i].InUse) continue;
        Machine.Strings[i].InUse = 1;
        return i + 1;
    }
    int32_t old = Machine.StringCapacity;
    int64_t bytes = int64_t(old + kStringTableStep) * int64_t(sizeof(StringEntry));
    if (bytes > INT32_MAX) return -1;
    auto* table = static_cast<StringEntry*>(MemAlloc(uint32_t(bytes)));
    if (!table) return -1;
    std::memset(table, 0, size_t(bytes));
    if (Machine.Strings) {
        std::memcpy(table, Machine.Strings, size_t(old) * sizeof(StringEntry));
        MemFree(Machine.Strings);
    }
    Machine.Strings = table;
    Machine.StringCapacity = old + kStringTableStep;
    table[old].InUse = 1;
    return old + 1;
}

bool SetString(int64_t n, const uint8_t* text, uint32_t length) {
    StringEntry* e = Entry(n);
    if (!e || length >= UINT32_MAX) return false;
    uint32_t capacity = e->Buffer ? uint32_t(e->Capacity) : 0;
    if (capacity < length + 1) {
        auto* buffer = static_cast<uint8_t*>(MemAlloc(length + 1));
        if (!buffer) return false;
        // Copied before the old buffer goes: the text may live in it.
        std::memcpy(buffer, text, length);
        if (e->Buffer) MemFree(e->Buffer);
        e->Buffer = buffer;
        e->Capacity = int32_t(length + 1);
    } else {
        std::memmove(e->Buffer, text, length);
    }
    e->Buffer[length] = 0;
    return true;
}

bool AppendString(int64_t n, const uint8_t* text, uint32_t length) {
    StringEntry* e = Entry(n);
    if (!e) return false;
    uint32_t current = e->Buffer ? BoundedLength(e->Buffer, uint32_t(e->Capacity)) : 0;
    uint64_t needed = uint64_t(length) + current + 1;
    if (needed > INT32_MAX) return false;
    if (e->Buffer && uint64_t(e->Capacity) >= needed) {
        std::memmove(e->Buffer + current, text, length);
    } else {
        auto* buffer = static_cast<uint8_t*>(MemAlloc(uint32_t(needed)));
        if (!buffer) return false;
        if (current) std::memcpy(buffer, e->Buffer, current);
        std::memcpy(buffer + current, text, length);
        if (e->Buffer) MemFree(e->Buffer);
        e->Buffer = buffer;
        e->Capacity = int32_t(needed);
    }
    e->Buffer[current + length] = 0;
    return true;
}

bool FreeString(int64_t n) {
    StringEntry* e = Entry(n);
    if (!e) return false;
    if (e->Buffer) MemFree(e->Buffer);
    *e = StringEntry{};
    return true;
}

bool StoreString(const StringRef& target, const uint8_t* text, uint32_t length) {
    if (!target) return false;
    if (target.Entry) return SetString(target.Entry, text, length);
    uint32_t n = length < target.Room ? length : target.Room - 1;
    std::memmove(target.Text, text, n);
    target.Text[n] = 0;
    return true;
}
