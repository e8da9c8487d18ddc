// Converts a resource library of 1,000 pictures of 320 x 240 pixels at 24 bits
// for each device model and prints the pictures converted per second.
//   tessel_convert_bench [COUNT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/testing/temp_dir.h"
#include "tessel/bmp_writer.h"
#include "tessel/library_convert.h"
#include "tessel/rlb_file.h"

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    // Negative counts are refused as well, since the vector's size is cast from count.
    if (count < 0 || size_t(count) > kMaxPictures) {
        std::fprintf(stderr, "COUNT runs from 0 to %zu\n", kMaxPictures);
        return 2;
    }
    const int width = 320, height = 240;
    std::vector<uint32_t> colours(size_t(width) * height);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    // All entries share one picture, with only pixel 0 changed before each entry is encoded.
    std::vector<PictureEntry> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Every other picture is a sprite sheet with a transparent corner, cut into frames.
        colours[0] = i % 2 ? 0xFF00FF : 0x123456;
        entries[size_t(i)].name = "p" + std::to_string(i) + ".bmp";
        entries[size_t(i)].data = encode_bmp24(width, height, colours.data());
        entries[size_t(i)].tile_width = i % 2 ? 32 : 0;
        entries[size_t(i)].tile_height = i % 2 ? 24 : 0;
    }
    TempDir dir;
    const std::string library = dir.file("bench.rlb");
    if (!write_library(library, entries)) {
        std::fprintf(stderr, "cannot write %s\n", library.c_str());
        return 1;
    }
    // The encoded pictures are freed once written; conversion reads them back from the library
    // file.
    entries.clear();

    std::string shown;
    // Message boxes raised while converting are collected in shown instead of being displayed, so
    // a failure can print them. The sink holds a reference to shown, which lives until main
    // returns.
    set_message_box_sink(
        [&](const std::string& text, const std::string&) { shown += text + "\n"; });
    // Each model converts the same library to the same target path, one at a time. shown is
    // cleared so that only this model's messages are printed.
    for (const DeviceModel& model : device_models()) {
        shown.clear();
        bool complete = false;
        auto start = std::chrono::steady_clock::now();
        bool converted = convert_for_model(model, dir.file("target.lib"), library, &complete);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Both the result and complete must be true; otherwise the run stops with exit code 1.
        if (!converted || !complete) {
            std::fprintf(stderr, "%s: %s", model.name, shown.c_str());
            return 1;
        }
        std::printf("%-11s %d pictures of %dx%d in %.3f s: %.0f pictures/s\n", model.name, count,
                    width, height, seconds, seconds > 0 ? count / seconds : 0.0);
    }
    return 0;
}
