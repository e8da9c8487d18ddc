// One picture of a resource library as the editor holds it: the bitmap file
// exactly as it was added, its name and the tile size that cuts it into frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PictureEntry {
    std::string name;          // GB2312 bytes, the file name without directory
    int32_t tile_height = 0;   // 0: not split
    int32_t tile_width = 0;    // 0: not split
    std::vector<uint8_t> data; // the whole bitmap file

    uint32_t data_size() const { return uint32_t(data.size()); }
    // True when the data is a bitmap file ("BM"), which is what can be shown and converted.
    bool is_bitmap() const { return data.size() >= 2 && data[0] == 'B' && data[1] == 'M'; }
};
