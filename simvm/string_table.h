// Strings as services take them: a 32-bit reference that is 0 for none, -n for
// dynamic string n, or an offset of zero-terminated text in machine memory.
#pragma once

#include <cstdint>

constexpr int32_t kStringTableStep = 10;

struct StringRef {
    uint8_t* Text = nullptr; // nullptr: no string
    uint32_t Length = 0;     // bytes before the zero byte
    uint32_t Room = 0;       // bytes from Text to the end of its buffer or of memory
    int32_t Entry = 0;       // dynamic string number; 0 for text in machine memory
    explicit operator bool() const { return Text != nullptr; }
};

// Text in memory that runs to the end of memory without a zero byte ends there.
StringRef ResolveString(uint32_t reference);

// The table as loading sets it up and releasing gives it back.
bool CreateStringTable();
void ReleaseStringTable();
// Gives back every buffer and clears the entries that had one.
void ResetStrings();

int32_t NewString();
// The text may lie anywhere, even in the entry's own buffer.
bool SetString(int64_t n, const uint8_t* text, uint32_t length);
bool AppendString(int64_t n, const uint8_t* text, uint32_t length);
bool FreeString(int64_t n);

// Writes a text into the string a reference named, never past its room: a dynamic
// string grows as SetString does, text in memory is cut to fit.
bool StoreString(const StringRef& target, const uint8_t* text, uint32_t length);
