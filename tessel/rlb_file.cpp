/*
 * Reads and writes the .rlb library format. RlbReader::open reads the picture count and checks
 * that the offset table and directory fit in the file before allocating them. It then checks each
 * block's size word, and the running total of all blocks, against the file size, so read_data
 * stays inside the file. read_library copies every picture into a local vector and hands it over
 * only when all of them were read. For writing, library_layout derives each offset from the data
 * sizes, and write_library builds the header in memory and streams it with the blocks through a
 * ReplacingFile.
 */
#include "tessel/rlb_file.h"

#include <climits>
#include <cstring>
#include <new>

#include "platform/byte_order.h"
#include "platform/replacing_file.h"

namespace {
// Within a directory entry, the name fills bytes 0 to 23, the tile height is at 24 and the tile
// width at 28.
constexpr uint64_t kDirectoryEntry = 32;

bool read_le32(ByteFile& file, uint64_t position, uint32_t& value) {
    uint8_t bytes[4];
    // ByteFile::seek takes a long, so a position beyond LONG_MAX is refused rather than truncated.
    if (position > uint64_t(LONG_MAX) || !file.seek(long(position)) || !file.read(bytes, 4))
        return false;
    value = get_le32(bytes);
    return true;
}
} // namespace

std::string stored_name(const std::string& name) {
    size_t end = 0;
    while (end < name.size() && name[end] != '\0') {
        // Any byte from 0x80 up is taken as the first of a two-byte character. For example, 22
        // single-byte characters followed by a two-byte one give 22 + 2 > 23, so the result keeps
        // 22 bytes. A lead byte left alone at the end of the string is also dropped.
        size_t length = uint8_t(name[end]) >= 0x80 ? 2 : 1;
        if (end + length > kStoredNameBytes - 1 || end + length > name.size()) break;
        end += length;
    }
    return name.substr(0, end);
}

RlbReader::Status RlbReader::open(const std::string& path, std::string& reason) {
    m_info.clear();
    if (!m_file.open_read(path)) {
        reason = "无法打开 " + path;
        return Status::cannot_open;
    }
    long length = m_file.size();
    if (length < 0) {
        reason = "无法读取 " + path;
        return Status::cannot_open;
    }
    const uint64_t file_size = uint64_t(length);
    uint32_t count = 0;
    if (!read_le32(m_file, 0, count)) {
        reason = "文件不足 4 字节，没有图片数";
        return Status::malformed;
    }
    // The table and the directory must lie inside the file before anything is allocated.
    if (4 + uint64_t(count) * (4 + kDirectoryEntry) > file_size) {
        reason = std::to_string(count) + " 幅图片的偏移表和目录超出了文件末尾";
        return Status::malformed;
    }
    // This is reached only when the table fits the file, so a count too large for its file is
    // reported as malformed, not as too many.
    if (count > kMaxPictures) {
        reason = std::to_string(count) + " 幅图片，超过了上限 " + std::to_string(kMaxPictures);
        return Status::too_many;
    }
    // The size is bounded by the file size checked above.
    std::vector<uint8_t> head(size_t(count) * (4 + kDirectoryEntry));
    if (!m_file.seek(4) || !m_file.read(head.data(), head.size())) {
        reason = "无法读取偏移表";
        return Status::malformed;
    }
    m_info.resize(count);
    // Blocks never share bytes, so together they fit in the file: a table that
    // points every entry at one large block cannot make a reader take it N times.
    uint64_t total = 4 + uint64_t(count) * (4 + kDirectoryEntry);
    for (uint32_t i = 0; i < count; ++i) {
        Info& info = m_info[i];
        info.offset = get_le32(&head[4 * size_t(i)]);
        // The buffer starts at file offset 4, so the directory begins right after the 4 * count
        // bytes of the offset table.
        const uint8_t* entry = &head[4 * size_t(count) + kDirectoryEntry * i];
        size_t name_length = 0;
        // A name with no zero in its 24 bytes takes all 24.
        while (name_length < kStoredNameBytes && entry[name_length] != 0)
            ++name_length;
        info.name.assign(reinterpret_cast<const char*>(entry), name_length);
        info.tile_height = int32_t(get_le32(entry + 24));
        info.tile_width = int32_t(get_le32(entry + 28));
        // These sums are done in 64 bits, so they cannot wrap. For example, offset 100 with
        // data_size 50 needs a file of at least 154 bytes.
        if (uint64_t(info.offset) + 4 > file_size ||
            !read_le32(m_file, info.offset, info.data_size) ||
            uint64_t(info.offset) + 4 + info.data_size > file_size) {
            reason = "第 " + std::to_string(i + 1) + " 幅图片超出了文件末尾";
            m_info.clear();
            return Status::malformed;
        }
        total += 4 + uint64_t(info.data_size);
        // For example, in a 1000-byte file holding two pictures (a 76-byte head), two blocks that
        // each claim 600 bytes give 76 + 604 + 604 = 1284, so the library is refused.
        if (total > file_size) {
            reason = "图片的数据块相互重叠";
            m_info.clear();
            return Status::malformed;
        }
    }
    return Status::ok;
}

bool RlbReader::read_data(size_t index, std::vector<uint8_t>& data) {
    if (index >= m_info.size()) return false;
    const Info& info = m_info[index];
    try {
        // An allocation failure is turned into false rather than an exception.
        data.resize(info.data_size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return m_file.seek(long(info.offset) + 4) && m_file.read(data.data(), data.size());
}

RlbReader::Status read_library(const std::string& path, std::vector<PictureEntry>& entries,
                               std::string& reason) {
    // Entries are emptied first so that every failure return leaves them empty; the pictures are
    // read into a local vector and moved in only at the end.
    entries.clear();
    RlbReader reader;
    RlbReader::Status status = reader.open(path, reason);
    if (status != RlbReader::Status::ok) return status;
    std::vector<PictureEntry> read;
    try {
        read.resize(reader.count());
    } catch (const std::bad_alloc&) {
        reason = "内存不足";
        // An allocation failure is reported with the too_many status and the reason "内存不足".
        return RlbReader::Status::too_many;
    }
    for (size_t i = 0; i < reader.count(); ++i) {
        const RlbReader::Info& info = reader.info(i);
        read[i].name = info.name;
        read[i].tile_height = info.tile_height;
        read[i].tile_width = info.tile_width;
        if (!reader.read_data(i, read[i].data)) {
            reason = "无法读取第 " + std::to_string(i + 1) + " 幅图片";
            return RlbReader::Status::malformed;
        }
    }
    entries = std::move(read);
    return RlbReader::Status::ok;
}

bool library_layout(const std::vector<PictureEntry>& entries, std::vector<uint32_t>& offsets) {
    offsets.clear();
    if (entries.size() > kMaxPictures) return false;
    // The first block follows the head. For two pictures of 100 and 50 bytes, the head is 4 + 36 *
    // 2 = 76 bytes, the offsets are 76 and 180, and the file ends at 234.
    uint64_t position = 4 + (4 + kDirectoryEntry) * entries.size();
    for (const PictureEntry& entry : entries) {
        // Both the size and the offset must fit their 32-bit fields; the position is checked
        // before it is stored.
        if (entry.data.size() > UINT32_MAX || position > UINT32_MAX) return false;
        offsets.push_back(uint32_t(position));
        position += 4 + entry.data.size();
    }
    // The file may end exactly at 2^32, so that its last byte lies at offset UINT32_MAX.
    return position <= uint64_t(UINT32_MAX) + 1;
}

bool write_library(const std::string& path, const std::vector<PictureEntry>& entries,
                   SaveError* error) {
    std::vector<uint32_t> offsets;
    // A layout failure returns false without touching error.
    if (!library_layout(entries, offsets)) return false;
    const size_t count = entries.size();
    // The head starts zero-filled, and stored_name gives at most 23 bytes, so every name field
    // keeps a terminating zero.
    std::vector<uint8_t> head(4 + (4 + kDirectoryEntry) * count, 0);
    put_le32(head.data(), uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        put_le32(&head[4 + 4 * i], offsets[i]);
        uint8_t* entry = &head[4 + 4 * count + kDirectoryEntry * i];
        std::string name = stored_name(entries[i].name);
        std::memcpy(entry, name.data(), name.size());
        put_le32(entry + 24, uint32_t(entries[i].tile_height));
        put_le32(entry + 28, uint32_t(entries[i].tile_width));
    }
    ReplacingFile file;
    if (!file.open(path)) {
        if (error) *error = file.error();
        return false;
    }
    bool ok = file.write(head.data(), head.size());
    for (const PictureEntry& entry : entries) {
        uint8_t size[4];
        put_le32(size, entry.data_size());
        // The && chain stops writing after the first failure.
        ok = ok && file.write(size, 4) && file.write(entry.data.data(), entry.data.size());
    }
    return ok && file.commit();
}
