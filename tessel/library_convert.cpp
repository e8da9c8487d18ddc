#include "tessel/library_convert.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>

#include "image/bitmap_decoder.h"
#include "platform/byte_file.h"
#include "platform/byte_order.h"
#include "platform/message_box.h"
#include "tessel/picture_convert.h"
#include "tessel/replacing_file.h"
#include "tessel/rlb_file.h"
#include "tessel/tessel_messages.h"

const std::vector<DeviceModel>& device_models() {
    static const std::vector<DeviceModel> models = {
        {"T510", 32777, PIC_GREY4, true},
        {"T520/T520T", 32778, PIC_GREY4, false},
        {"T530/T560", 32784, PIC_RGB565, false},
    };
    return models;
}

const DeviceModel* find_device_model(const std::string& name) {
    for (const DeviceModel& model : device_models()) {
        std::string menu_text = model.name;
        size_t start = 0;
        // "T520/T520T" answers to itself and to each of its models.
        for (size_t slash; (slash = menu_text.find('/', start)) != std::string::npos;
             start = slash + 1)
            if (name == menu_text.substr(start, slash - start)) return &model;
        if (name == menu_text.substr(start) || name == menu_text) return &model;
    }
    return nullptr;
}

bool convert_library(const std::string& target_path, const std::string& library_path, int format,
                     bool* complete) {
    if (complete) *complete = false;
    ReplacingFile target;
    if (!target.open(target_path)) {
        show_message_box(MSG_TARGET_OPEN_FAILED);
        return false;
    }
    RlbReader library;
    std::string reason;
    switch (library.open(library_path, reason)) {
    case RlbReader::Status::ok:
        break;
    case RlbReader::Status::cannot_open:
        show_message_box(MSG_LIBRARY_OPEN_FAILED);
        return false;
    default:
        show_message_box(MSG_MALFORMED + reason);
        return false;
    }
    const size_t count = library.count();
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> work;
    try {
        offsets.assign(count, 0);
        work.resize(kWorkBufferSize);
    } catch (const std::bad_alloc&) {
        show_message_box(MSG_NO_MEMORY);
        return false;
    }
    bool written = target.seek(long(4 + 4 * count));
    bool all = true;
    std::vector<uint8_t> data;
    DecodedBitmap bitmap;
    for (size_t i = 0; i < count && written; ++i) {
        if (!library.read_data(i, data)) {
            show_message_box(MSG_NO_MEMORY);
            all = false;
            break;
        }
        if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') continue;
        const RlbReader::Info& info = library.info(i);
        size_t size = 0;
        try {
            if (decode_bitmap(data.data(), data.size(), bitmap, reason))
                size = convert_picture(bitmap, work, info.tile_height, info.tile_width, format);
        } catch (const std::bad_alloc&) {
            size = 0;
        }
        const long position = target.tell();
        if (size == 0 || position < 0 || uint64_t(position) + 4 + size > UINT32_MAX) {
            show_message_box(MSG_BITMAP_FAILED);
            all = false;
            break;
        }
        offsets[i] = uint32_t(position);
        uint8_t size_word[4];
        put_le32(size_word, uint32_t(size));
        written = target.write(size_word, 4) && target.write(work.data(), size);
    }
    std::vector<uint8_t> head(4 + 4 * count);
    put_le32(head.data(), uint32_t(count));
    for (size_t i = 0; i < count; ++i)
        put_le32(&head[4 + 4 * i], offsets[i]);
    written = written && target.seek(0) && target.write(head.data(), head.size());
    if (!written || !target.commit()) {
        show_message_box(MSG_TARGET_OPEN_FAILED);
        return false;
    }
    if (complete) *complete = all;
    return true;
}

bool t510_byte_order(std::vector<uint8_t>& library, std::string& reason) {
    const uint64_t size = library.size();
    if (size < 4) {
        reason = "shorter than its picture count";
        return false;
    }
    const uint32_t count = get_le32(library.data());
    if (4 + 4 * uint64_t(count) > size) {
        reason = "the offset table reaches past the end";
        return false;
    }
    uint8_t* p = library.data();
    // Every block is checked before any byte changes: a refused library stays as it was.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = get_le32(p + 4 + 4 * size_t(i));
        if (offset == 0) continue;
        if (uint64_t(offset) + 4 > size || uint64_t(offset) + 4 + get_le32(p + offset) > size ||
            get_le32(p + offset) < kPictureHeader) {
            reason = "picture " + std::to_string(i + 1) + " lies past the end";
            return false;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* entry = p + 4 + 4 * size_t(i);
        const uint32_t offset = get_le32(entry);
        put_be32(entry, offset);
        if (offset == 0) continue;
        uint8_t* block = p + offset;
        const uint32_t picture_size = get_le32(block);
        put_be32(block, picture_size);
        uint8_t* picture = block + 4;
        for (int field : {0, 2, 6})
            put_be16(picture + field, get_le16(picture + field));
        for (uint32_t k = kPictureHeader; k < picture_size; ++k)
            picture[k] = uint8_t(~picture[k]);
    }
    put_be32(p, count);
    return true;
}

namespace {
// The little-endian conversion goes through a temporary file of its own in the
// system's temporary directory, made fresh and removed again.
bool convert_t510(const std::string& target_path, const std::string& library_path, bool* complete) {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "tessel-tmp-XXXXXX.lib").string();
    int descriptor = error ? -1 : mkstemps(pattern.data(), 4);
    if (descriptor < 0) {
        show_message_box(MSG_TARGET_OPEN_FAILED);
        return false;
    }
    ::close(descriptor);
    struct Remove {
        std::string path;
        ~Remove() { unlink(path.c_str()); }
    } remove{pattern};

    if (!convert_library(pattern, library_path, PIC_GREY4, complete)) return false;
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!read_whole_file(pattern, bytes) || !t510_byte_order(bytes, reason)) {
        show_message_box(MSG_NO_MEMORY);
        return false;
    }
    ReplacingFile target;
    if (!target.open(target_path) || !target.write(bytes.data(), bytes.size()) ||
        !target.commit()) {
        show_message_box(MSG_TARGET_OPEN_FAILED);
        if (complete) *complete = false;
        return false;
    }
    return true;
}
} // namespace

bool convert_for_model(const DeviceModel& model, const std::string& target_path,
                       const std::string& library_path, bool* complete) {
    bool converted = model.big_endian
                         ? convert_t510(target_path, library_path, complete)
                         : convert_library(target_path, library_path, model.format, complete);
    if (converted) show_message_box(MSG_CONVERTED);
    return converted;
}
