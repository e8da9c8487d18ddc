/*
 * Converts an .rlb resource library, read from its file, into a device target library.
 * device_models lists the models, and find_device_model maps a command-line name to one.
 * convert_library and convert_for_model both call write_target. write_target opens the target,
 * reads the library, leaves room for the count and offset table, and writes one size-prefixed
 * block per bitmap picture. It then seeks back to fill in that head before committing. For a
 * big-endian model each converted picture is rewritten by to_t510 before it is written, and
 * failures are shown in message boxes.
 */
#include "tessel/library_convert.h"

#include <cstdint>
#include <new>

#include "image/bitmap_decoder.h"
#include "platform/byte_order.h"
#include "platform/message_box.h"
#include "platform/replacing_file.h"
#include "tessel/picture_convert.h"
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
        // After the loop, start points past the last slash, so this compares with the last part
        // ("T520T" for "T520/T520T"); the whole menu text matches too.
        if (name == menu_text.substr(start) || name == menu_text) return &model;
    }
    return nullptr;
}

namespace {
// The T510 form of a converted picture: its 16-bit header fields big-endian,
// every byte after the header (the filler byte too) inverted.
void to_t510(uint8_t* picture, size_t size) {
    // The 16-bit fields at offsets 0, 2 and 6 are read little-endian and written back big-endian
    // in place.
    for (int field : {0, 2, 6})
        put_be16(picture + field, get_le16(picture + field));
    for (size_t k = kPictureHeader; k < size; ++k)
        picture[k] = uint8_t(~picture[k]);
}

void put32(uint8_t* p, uint32_t value, bool big_endian) {
    if (big_endian)
        put_be32(p, value);
    else
        put_le32(p, value);
}

bool write_target(const std::string& target_path, const std::string& library_path, int format,
                  bool big_endian, bool* complete) {
    // complete is cleared first, so every early failure return leaves it false.
    if (complete) *complete = false;
    ReplacingFile target;
    if (!target.open(target_path)) {
        show_message_box(target.error() == SaveError::not_a_file
                             ? MSG_FILE + target_path + MSG_NOT_PLAIN_FILE
                             : std::string(MSG_TARGET_OPEN_FAILED));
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
    // Skips the count word and one 4-byte offset per picture; with 3 pictures the first block
    // starts at 16. The head is written last, once the offsets are known.
    bool written = target.seek(long(4 + 4 * count));
    bool all = true;
    std::vector<uint8_t> data;
    DecodedBitmap bitmap;
    // written is part of the condition, so the first failed write also ends the loop.
    for (size_t i = 0; i < count && written; ++i) {
        if (!library.read_data(i, data)) {
            show_message_box(MSG_NO_MEMORY);
            all = false;
            break;
        }
        // Data that is not a bitmap file gets no block; its offset stays 0.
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
        // Offsets are 32-bit, so a block whose size word and data would end past UINT32_MAX stops
        // the conversion. So do a picture that did not convert (size 0) and a failed tell.
        if (size == 0 || position < 0 || uint64_t(position) + 4 + size > UINT32_MAX) {
            show_message_box(MSG_BITMAP_FAILED);
            all = false;
            break;
        }
        // The picture is reshaped in the work buffer before it is written, and put32 gives the
        // size word the same byte order.
        if (big_endian) to_t510(work.data(), size);
        offsets[i] = uint32_t(position);
        uint8_t size_word[4];
        put32(size_word, uint32_t(size), big_endian);
        written = target.write(size_word, 4) && target.write(work.data(), size);
    }
    // The head is written even after the loop stopped early; pictures not reached keep offset 0.
    std::vector<uint8_t> head(4 + 4 * count);
    put32(head.data(), uint32_t(count), big_endian);
    for (size_t i = 0; i < count; ++i)
        put32(&head[4 + 4 * i], offsets[i], big_endian);
    // The head is written and commit reached only when every earlier write succeeded; any failure
    // shows the target-open message.
    written = written && target.seek(0) && target.write(head.data(), head.size());
    if (!written || !target.commit()) {
        show_message_box(MSG_TARGET_OPEN_FAILED);
        return false;
    }
    // complete is true only when no picture stopped the loop; skipped non-bitmap data does not
    // count as a failure.
    if (complete) *complete = all;
    return true;
}
} // namespace

bool convert_library(const std::string& target_path, const std::string& library_path, int format,
                     bool* complete) {
    // This path always writes little-endian numbers, whatever format is given.
    return write_target(target_path, library_path, format, false, complete);
}

bool convert_for_model(const DeviceModel& model, const std::string& target_path,
                       const std::string& library_path, bool* complete) {
    // The T510 form is the same library with its numbers big-endian and its pixel
    // bytes inverted, made picture by picture as the blocks are written.
    bool converted =
        write_target(target_path, library_path, model.format, model.big_endian, complete);
    // Only this path shows the success message; convert_library shows none.
    if (converted) show_message_box(MSG_CONVERTED);
    return converted;
}
