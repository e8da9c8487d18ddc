// The resource library file (".rlb"): N, the offset table, a 32-byte directory
// entry per picture (24 name bytes, tile height, tile width) and the data blocks,
// each its size and then the bitmap file. Numbers are 32-bit little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_file.h"
#include "platform/replacing_file.h"
#include "tessel/picture_entry.h"

// The display table of the editor holds this many pictures; no library is larger.
constexpr size_t kMaxPictures = 10000;
// Name bytes in a directory entry, the terminating zero included.
constexpr size_t kStoredNameBytes = 24;

// The name as it is stored: at most 23 bytes, cut before a two-byte character
// that would not fit whole.
std::string stored_name(const std::string& name);

// Reads a library following its offset table. open() checks the whole table
// against the file, so that no later read leaves the file and a malformed library
// is refused before any picture is taken from it.
class RlbReader {
public:
    struct Info {
        std::string name; // GB2312 bytes
        int32_t tile_height = 0;
        int32_t tile_width = 0;
        uint32_t offset = 0;    // of the data block
        uint32_t data_size = 0; // bytes after the block's size word
    };

    enum class Status { ok, cannot_open, malformed, too_many };
    Status open(const std::string& path, std::string& reason);
    size_t count() const { return m_info.size(); }
    const Info& info(size_t index) const { return m_info[index]; }
    // Reads picture index's bitmap file; false when the read fails or memory runs out.
    bool read_data(size_t index, std::vector<uint8_t>& data);

private:
    ByteFile m_file;
    std::vector<Info> m_info;
};

// Reads a whole library into entries (left empty on any failure).
RlbReader::Status read_library(const std::string& path, std::vector<PictureEntry>& entries,
                               std::string& reason);

// The library file's bytes, offsets computed from the sizes; false when the
// library does not fit the format (too many pictures, beyond 4 GiB).
bool library_layout(const std::vector<PictureEntry>& entries, std::vector<uint32_t>& offsets);

// Writes a library, replacing the old file only when the whole write succeeded;
// error, when given, tells why it did not.
bool write_library(const std::string& path, const std::vector<PictureEntry>& entries,
                   SaveError* error = nullptr);
