#include "simvm/data_files.h"

#include "simvm/machine.h"
#include "simvm/mem_vct.h"
#include "simvm/quillo_path.h"
#include "simvm/string_table.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

FILE* g_files[kFileCount] = {};

// File numbers are the low 16 bits of a register, signed.
FILE* FileOf(uint32_t reg) {
    return FileAt(int16_t(uint16_t(reg)));
}

// Moves to the position a read or write names. A stream open for reading and
// writing must be positioned between the two, so it is repositioned in place
// when no position is given.
void Position(FILE* f, uint32_t position) {
    if (position == kCurrentPosition)
        std::fseek(f, 0, SEEK_CUR);
    else
        std::fseek(f, long(int32_t(position)), SEEK_SET);
}

long LengthOf(FILE* f) {
    const long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    const long length = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return length;
}

} // namespace

FILE* FileAt(int64_t n) {
    return n >= 0 && n < kFileCount ? g_files[n] : nullptr;
}

void CloseFiles() {
    for (FILE*& f : g_files) {
        if (f) std::fclose(f);
        f = nullptr;
    }
}

void ServiceDataInteger(uint32_t) {
    const DataArea& area = Machine.Data;
    const int64_t used = int64_t(area.Cursor) - int64_t(area.Start);
    if (used + 4 > area.Size || uint64_t(area.Cursor) + 4 > Machine.MemorySize) return;
    std::memcpy(&Machine.R[7], Machine.Memory + area.Cursor, 4);
    Machine.Data.Cursor += 4;
}

void ServiceDataString(uint32_t) {
    const DataArea& area = Machine.Data;
    if (area.Cursor >= Machine.MemorySize) return;
    const uint8_t* text = Machine.Memory + area.Cursor;
    const size_t room = Machine.MemorySize - area.Cursor;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(text, 0, room));
    const uint32_t length = uint32_t(zero ? zero - text : room);
    if (int64_t(area.Cursor) - int64_t(area.Start) + int64_t(length) > area.Size) return;
    SetString(-int64_t(int32_t(Machine.R[7])), text, length);
    Machine.Data.Cursor += length + 1;
}

void ServiceFileOpen(uint32_t) {
    const int n = int16_t(uint16_t(Machine.R[5]));
    const uint32_t mode = Machine.R[4];
    std::string name;
    if (n < 0 || n >= kFileCount || (mode != 1 && mode != 2)) return;
    if (!QuilloName(ResolveString(Machine.R[7]), name)) return;
    // Only plain files inside the folder are the program's: a link, a directory,
    // device or FIFO opens nothing, and nothing is made through a link.
    FILE* f = OpenInQuilloFolder(name, mode == 1 ? "rb+" : "rb");
    if (!f && mode == 1 && errno == ENOENT) f = OpenInQuilloFolder(name, "wb+");
    // A stream the slot held before is out of the program's reach from now on.
    if (g_files[n]) std::fclose(g_files[n]);
    g_files[n] = f;
}

void ServiceFileClose(uint32_t argument) {
    const int n = int16_t(uint16_t(argument));
    if (FILE* f = FileAt(n)) {
        std::fclose(f);
        g_files[n] = nullptr;
    }
}

void ServiceFileRead(uint32_t argument) {
    FILE* f = FileOf(Machine.R[5]);
    if (!f) return;
    Position(f, Machine.R[6]);
    const uint8_t kind = uint8_t(argument);
    if (kind == 16 || kind == 17) {
        // A read past the end leaves R7 as far as the stream filled it.
        uint8_t bytes[4];
        std::memcpy(bytes, &Machine.R[7], 4);
        const size_t got = std::fread(bytes, 1, 4, f);
        std::memcpy(&Machine.R[7], bytes, got);
    } else if (kind == 18) {
        auto* buffer = static_cast<uint8_t*>(MemAlloc(kFileTextLimit));
        if (!buffer) return;
        uint32_t length = 0;
        while (length < kFileTextLimit) {
            const int c = std::fgetc(f);
            if (c == EOF || c == 0) break;
            buffer[length++] = uint8_t(c);
        }
        SetString(-int64_t(int32_t(Machine.R[7])), buffer, length);
        MemFree(buffer);
    }
}

void ServiceFileWrite(uint32_t argument) {
    FILE* f = FileOf(Machine.R[5]);
    if (!f) return;
    Position(f, Machine.R[6]);
    const uint8_t kind = uint8_t(argument);
    if (kind == 16 || kind == 17) {
        std::fwrite(&Machine.R[7], 1, 4, f);
    } else if (kind == 18) {
        if (StringRef s = ResolveString(Machine.R[7])) {
            std::fwrite(s.Text, 1, s.Length, f);
            std::fputc(0, f);
        }
    }
}

void ServiceFileEnd(uint32_t) {
    if (FILE* f = FileOf(Machine.R[7])) Machine.R[7] = std::ftell(f) == LengthOf(f) ? 1 : 0;
}

void ServiceFileLength(uint32_t) {
    if (FILE* f = FileOf(Machine.R[7])) Machine.R[7] = uint32_t(LengthOf(f));
}

void ServiceFilePosition(uint32_t) {
    if (FILE* f = FileOf(Machine.R[7])) Machine.R[7] = uint32_t(std::ftell(f));
}

void ServiceFileSeek(uint32_t) {
    if (FILE* f = FileOf(Machine.R[6])) std::fseek(f, long(int32_t(Machine.R[7])), SEEK_SET);
}
