/*
 * Loads bitmap pictures from resource library files into a growable table and serves the machine's
 * picture calls. PictureSlot finds or makes a free index. ServiceLoadPicture fills it through
 * LoadFromLibrary, which reads the bytes into a managed block and lets PictureFromBmp decode them
 * into owned pixel buffers and a mask. InUse marks the records that hold a picture, and the other
 * services reach records through PictureAt, which checks only the table bounds.
 */
#include "simvm/pictures.h"

#include "image/bitmap_decoder.h"
#include "platform/byte_file.h"
#include "raster/blit.h"
#include "simvm/drawing_limits.h"
#include "simvm/machine.h"
#include "simvm/mem_vct.h"
#include "simvm/parameter_block.h"
#include "simvm/quillo_folder.h"
#include "simvm/quillo_path.h"
#include "simvm/string_table.h"
#include "simvm/surfaces.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

PictureTable Pictures;

namespace {

// The table grows by this many entries at a time.
constexpr int32_t kPictureStep = 10;

// Little-endian: the bytes 10 00 00 00 give 16. It is false when fewer than four bytes lie at the
// offset.
bool ReadWord(ByteFile& file, int64_t at, uint32_t& word) {
    uint8_t bytes[4];
    if (at < 0 || at > file.size() - 4 || !file.seek(at) || !file.read(bytes, 4)) return false;
    word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
    return true;
}

// Picture number n of a resource library: an offset table at the start, and at
// each offset a length followed by a whole bitmap file. Loads it into record;
// the bytes come from the memory block manager, so a refused block loads nothing.
bool LoadFromLibrary(const std::string& name, uint32_t n, PictureRecord& record) {
    ByteFile file;
    if (!file.open_read_beneath(QuilloFolder(), name)) return false;
    uint32_t offset, length;
    // Entry n of the offset table lies at n * 4, worked out in 64 bits so that a large n cannot
    // wrap.
    if (!ReadWord(file, int64_t(n) * 4, offset) || !ReadWord(file, offset, length)) return false;
    // Never more than the file holds behind the length.
    if (int64_t(length) > file.size() - int64_t(offset) - 4 || length > UINT32_MAX - 4)
        return false;
    // The UINT32_MAX - 4 test above keeps this sum from wrapping.
    auto* bytes = static_cast<uint8_t*>(MemAlloc(length + 4));
    if (!bytes) return false;
    const bool read = file.read(bytes, length);
    file.close();
    bool made = false;
    try {
        // Library pictures are always built with a mask. A bad_alloc thrown while decoding is
        // caught so that the block below is still freed.
        made = read && PictureFromBmp(record, bytes, length, true);
    } catch (const std::bad_alloc&) {
        // The block goes back to the manager all the same.
    }
    MemFree(bytes);
    return made;
}

} // namespace

// The scan takes the lowest free index. When all entries are in use, both arrays are remade ten
// entries larger; if either is refused, both are freed and the table stays as it was. The slot is
// not marked in use here, so calls repeated before a caller marks it return the same index.
// Example: ten entries all in use give Count 20 and return 10.
int32_t PictureSlot() {
    for (int32_t i = 0; i < Pictures.Count; ++i)
        if (!Pictures.InUse[i]) return i;
    const int32_t count = Pictures.Count + kPictureStep;
    auto* records = static_cast<PictureRecord*>(MemAlloc(uint32_t(count) * sizeof(PictureRecord)));
    auto* inUse = static_cast<uint8_t*>(MemAlloc(uint32_t(count)));
    if (!records || !inUse) {
        if (records) MemFree(records);
        if (inUse) MemFree(inUse);
        return -1;
    }
    // Zeroing leaves each new entry unused with null buffers.
    std::memset(records, 0, size_t(count) * sizeof(PictureRecord));
    std::memset(inUse, 0, size_t(count));
    if (Pictures.Count) {
        // Records move byte for byte, so the new array now owns the old pixel buffers.
        std::memcpy(records, Pictures.Records, size_t(Pictures.Count) * sizeof(PictureRecord));
        std::memcpy(inUse, Pictures.InUse, size_t(Pictures.Count));
    }
    if (Pictures.Records) MemFree(Pictures.Records);
    if (Pictures.InUse) MemFree(Pictures.InUse);
    Pictures.Records = records;
    Pictures.InUse = inUse;
    const int32_t first = Pictures.Count;
    Pictures.Count = count;
    return first;
}

// The record is cleared first so that a refused picture never keeps old pointers.
bool PictureFromBmp(PictureRecord& record, const uint8_t* bytes, size_t size, bool withMask) {
    record.Kind = 0;
    record.Bitmap = nullptr;
    record.Mask = nullptr;
    if (size < 2 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    // Refused from the header when the picture (and its mask) would pass the
    // drawing limits, before a pixel is allocated.
    BitmapLimits limits;
    limits.max_side = kLargestSide;
    // The pixels still allowed are halved when a mask will be made as well. Example: a budget of
    // 1,000,000 with 400,000 held gives 300,000.
    limits.max_pixels =
        uint64_t(std::max<int64_t>(kPixelBudget - PixelsHeld(), 0)) / (withMask ? 2 : 1);
    DecodedBitmap decoded;
    std::string reason;
    if (!decode_bitmap(bytes, size, decoded, reason, limits)) return false;
    // Held by owners until both buffers exist, so that memory refused halfway
    // leaks nothing.
    auto bitmap = std::make_unique<PixelBuffer>(decoded.width, decoded.height);
    // An empty buffer for a picture with pixels counts as memory refused. A picture with no pixels
    // passes with an empty buffer.
    if (bitmap->empty() && decoded.width > 0 && decoded.height > 0) return false;
    if (!bitmap->empty())
        std::memcpy(bitmap->data(), decoded.pixels.data(), decoded.pixels.size() * 4);
    std::unique_ptr<PixelBuffer> mask;
    if (withMask)
        mask = std::make_unique<PixelBuffer>(cut_transparency_mask(*bitmap, kTransparentPixel));
    record.Kind = withMask ? kPictureWithMask : kPictureWithoutMask;
    record.Width = bitmap->width();
    record.Height = bitmap->height();
    // Ownership passes to the record only once both buffers exist.
    record.Bitmap = bitmap.release();
    record.Mask = mask.release();
    return true;
}

// InUse, the width, the height and the kind are left as they are; callers clear InUse.
void PictureDelete(PictureRecord& record) {
    delete record.Bitmap;
    delete record.Mask;
    record.Bitmap = nullptr;
    record.Mask = nullptr;
}

// Afterwards the table is empty, so the next PictureSlot starts again from nothing.
void ReleasePictures() {
    for (int32_t i = 0; i < Pictures.Count; ++i) {
        if (!Pictures.InUse[i]) continue;
        PictureDelete(Pictures.Records[i]);
        Pictures.InUse[i] = 0;
    }
    if (Pictures.Records) MemFree(Pictures.Records);
    if (Pictures.InUse) MemFree(Pictures.InUse);
    Pictures = PictureTable{};
}

// Only the bounds are checked: an unused entry is returned too, and callers test its Bitmap.
PictureRecord* PictureAt(int64_t n) {
    return n >= 0 && n < Pictures.Count ? &Pictures.Records[n] : nullptr;
}

// R7 names the library and R6 the picture within it; R7 returns the index, or -1.
void ServiceLoadPicture(uint32_t) {
    StringRef name = ResolveString(Machine.R[7]);
    const int32_t index = PictureSlot();
    // Set before the checks, so each early return reports -1.
    Machine.R[7] = uint32_t(-1);
    std::string relative;
    if (!name || index < 0 || !QuilloName(name, relative)) return;
    if (!LoadFromLibrary(relative, Machine.R[6], Pictures.Records[index])) return;
    // Marked only now, so a failed load leaves the slot free for the next one.
    Pictures.InUse[index] = 1;
    Machine.R[7] = uint32_t(index);
}

// Block: b[0] is the mode (0 plain, 1 through the mask), b[1] to b[4] are the source y, x, height
// and width, b[5] and b[6] the destination y and x, b[7] the picture and b[8] the target. Any
// other mode, or mode 1 without a mask, draws nothing and pushes no frame.
void ServiceDrawPicture(uint32_t) {
    uint32_t b[9];
    if (!ReadParameterBlock(b)) return;
    PictureRecord* picture = PictureAt(int32_t(b[7]));
    if (!picture || !picture->Bitmap) return;
    bool screen;
    DrawingContext* target = TargetContext(int32_t(b[8]), screen);
    if (!target) return;
    const int sy = Low16(b[1]), sx = Low16(b[2]);
    // Example: x 5, y 2, width 10 and height 4 give {5, 2, 15, 6}.
    const PixelRect from{sx, sy, sx + Low16(b[4]), sy + Low16(b[3])};
    const int dy = Low16(b[5]), dx = Low16(b[6]);
    if (b[0] == 0) {
        blit(target->Bitmap, dx, dy, *picture->Bitmap, from);
    } else if (b[0] == 1 && picture->Mask) {
        draw_masked(target->Bitmap, dx, dy, *picture->Bitmap, *picture->Mask, from);
    } else {
        return;
    }
    if (screen) PushFrame();
}

void ServiceDeletePicture(uint32_t) {
    const int32_t n = int32_t(Machine.R[7]);
    if (PictureRecord* picture = PictureAt(n)) {
        PictureDelete(*picture);
        // Deleting an unused entry does no harm, since its buffers are already null.
        Pictures.InUse[n] = 0;
    }
}

// An index outside the table leaves R7 as it was.
void ServicePictureWidth(uint32_t) {
    if (PictureRecord* picture = PictureAt(int32_t(Machine.R[7])))
        Machine.R[7] = uint32_t(picture->Width);
}

void ServicePictureHeight(uint32_t) {
    if (PictureRecord* picture = PictureAt(int32_t(Machine.R[7])))
        Machine.R[7] = uint32_t(picture->Height);
}
