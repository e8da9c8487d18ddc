/*
 * Imports a picture by asking import_picture_file first; only when it answers needs_image_reader
 * is the file read with Qt's QImageReader, converted to RGBA8888 and turned into a bitmap. If Qt
 * cannot read it, or the bitmap comes out empty, the file's raw bytes are stored as they are.
 */
#include "tessel/image_reader_import.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstring>

#include "platform/byte_file.h"

ImportResult import_with_image_reader(const std::string& path, ImportedPicture& picture) {
    ImportResult result = import_picture_file(path, picture);
    if (result != ImportResult::needs_image_reader) return result;
    QImageReader reader(QString::fromStdString(path));
    QImage image;
    if (reader.read(&image) && !image.isNull()) {
        image = image.convertToFormat(QImage::Format_RGBA8888);
        std::vector<uint8_t> rgba(size_t(image.width()) * size_t(image.height()) * 4);
        // Each row is copied from its own scan line, so the buffer stays packed at width*4 bytes
        // per row whatever the image's line stride.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(&rgba[size_t(y) * size_t(image.width()) * 4], image.constScanLine(y),
                        size_t(image.width()) * 4);
        picture.data = bitmap_from_rgba(image.width(), image.height(), rgba.data());
        if (!picture.data.empty()) {
            picture.name = bitmap_name(picture.name);
            return ImportResult::imported;
        }
    }
    // A picture no reader takes is kept as it is, as any other file.
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes)) return ImportResult::unreadable;
    picture.data = std::move(bytes);
    return ImportResult::imported;
}
