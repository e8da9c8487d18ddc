// Pictures from resource libraries: the picture table, PictureFromBmp with its
// magenta mask, and the picture services.
#pragma once

#include <cstddef>
#include <cstdint>

class PixelBuffer;

constexpr uint32_t kPictureWithoutMask = 0x80000000u;
constexpr uint32_t kPictureWithMask = 0x80000001u;
// The colour that becomes transparent in pictures loaded with a mask.
constexpr uint32_t kTransparentPixel = 0x00FF00FF;

struct PictureRecord {
    int32_t Width;
    int32_t Height;
    uint32_t Kind;
    PixelBuffer* Bitmap; // none, or the picture's pixels
    PixelBuffer* Mask;   // none, or white where the picture is transparent
};

// The table's arrays come from the memory block manager and grow by ten
// entries; both are empty until the first picture is loaded.
struct PictureTable {
    PictureRecord* Records = nullptr;
    uint8_t* InUse = nullptr;
    int32_t Count = 0;
};
extern PictureTable Pictures;

// The first free index, growing the table when every entry is taken; -1 when
// the memory block manager refuses.
int32_t PictureSlot();
// Builds a picture from a whole bitmap file in memory; false, and a picture
// without bitmap, when the bytes are no bitmap the decoder takes.
bool PictureFromBmp(PictureRecord& record, const uint8_t* bytes, size_t size, bool withMask);
void PictureDelete(PictureRecord& record);
// Deletes every picture in use and gives the table back, as a machine reset does.
void ReleasePictures();
// The record of picture n; nullptr outside the table.
PictureRecord* PictureAt(int64_t n);

void ServiceLoadPicture(uint32_t);   // 19
void ServiceDrawPicture(uint32_t);   // 20
void ServiceDeletePicture(uint32_t); // 26
void ServicePictureWidth(uint32_t);  // 40
void ServicePictureHeight(uint32_t); // 41
