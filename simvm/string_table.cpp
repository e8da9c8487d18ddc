#include "simvm/string_table.h"

#include <cstring>
#include <functional>
#include <queue>
#include <vector>

#include "simvm/machine.h"
#include "simvm/mem_vct.h"

namespace {

// A program sees a table that grows by ten entries and always gets the first
// free entry. Behind that, the real table grows geometrically (StringRoom
// entries, zero beyond the capacity), entries at or above StringTop have never
// been handed out since they were cleared, and the free entries below StringTop
// wait in a min-heap: a new string costs O(log n) instead of a scan of the table
// and a copy of it every tenth call.
int32_t StringRoom = 0;
int32_t StringTop = 0;
std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> FreeBelowTop;

void ForgetFreeEntries() {
    StringTop = 0;
    FreeBelowTop = {};
}

// An entry that was in use became free.
void EntryFreed(int32_t index) {
    if (index < StringTop) FreeBelowTop.push(index);
}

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
    StringRoom = kStringTableStep;
    ForgetFreeEntries();
    return true;
}

void ReleaseStringTable() {
    if (Machine.Strings) MemFree(Machine.Strings);
    Machine.Strings = nullptr;
    Machine.StringCapacity = 0;
    StringRoom = 0;
    ForgetFreeEntries();
}

void ResetStrings() {
    for (int32_t i = 0; i < Machine.StringCapacity && Machine.Strings; ++i) {
        StringEntry& e = Machine.Strings[i];
        if (!e.Buffer) continue;
        MemFree(e.Buffer);
        if (e.InUse) EntryFreed(i);
        e = StringEntry{};
    }
}

namespace {
// Makes room for ten more entries; false (the table unchanged) when no larger
// table can be had.
bool GrowStringTable() {
    int32_t old = Machine.StringCapacity;
    if (old + kStringTableStep <= StringRoom) {
        Machine.StringCapacity = old + kStringTableStep;
        return true;
    }
    // Twice the room, or failing that exactly ten more, as the size limit allows.
    for (int64_t room : {int64_t(old) * 2, int64_t(old) + kStringTableStep}) {
        int64_t bytes = room * int64_t(sizeof(StringEntry));
        if (room < old + kStringTableStep || bytes > INT32_MAX) continue;
        auto* table = static_cast<StringEntry*>(MemAlloc(uint32_t(bytes)));
        if (!table) continue;
        std::memset(table, 0, size_t(bytes));
        if (Machine.Strings) {
            std::memcpy(table, Machine.Strings, size_t(old) * sizeof(StringEntry));
            MemFree(Machine.Strings);
        }
        Machine.Strings = table;
        StringRoom = int32_t(room);
        Machine.StringCapacity = old + kStringTableStep;
        return true;
    }
    return false;
}
} // namespace

int32_t NewString() {
    int32_t index;
    if (!FreeBelowTop.empty()) {
        index = FreeBelowTop.top();
        FreeBelowTop.pop();
    } else {
        if (StringTop >= Machine.StringCapacity && !GrowStringTable()) return -1;
        index = StringTop++;
    }
    Machine.Strings[index].InUse = 1;
    return index + 1;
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
    if (e->InUse) EntryFreed(int32_t(n - 1));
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
