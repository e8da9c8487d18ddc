/*
 * Parses the tessel command line and sends each mode to one command. A command returns a process
 * exit status: EXIT_SUCCESS, EXIT_FAILURE, 2 for bad usage, or COMMAND_NEEDS_IMAGE_READER when the
 * importer asks for one. Its own errors go to standard error prefixed with "tessel: ". A malformed
 * library is left to PictureLibrary to report. Each mode checks its argument count before anything
 * is opened.
 */
#include "tessel/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/bitmap_decoder.h"
#include "platform/text.h"
#include "tessel/library_convert.h"
#include "tessel/picture_library.h"
#include "tessel/rlb_file.h"

const char TESSEL_USAGE[] = "usage: tessel [LIBRARY.rlb]\n"
                            "       tessel --list LIBRARY.rlb\n"
                            "       tessel --new LIBRARY.rlb PICTURE...\n"
                            "       tessel --add LIBRARY.rlb PICTURE...\n"
                            "       tessel --convert T510|T520|T530 LIBRARY.rlb TARGET.lib\n"
                            "       tessel --export LIBRARY.rlb NUMBER FILE\n"
                            "       tessel --help | --version\n";

namespace {
constexpr int EXIT_USAGE = 2;

int usage() {
    std::fputs(TESSEL_USAGE, stderr);
    return EXIT_USAGE;
}

int fail(const std::string& text) {
    std::fprintf(stderr, "tessel: %s\n", text.c_str());
    return EXIT_FAILURE;
}

// Opens a library that must exist and be whole; the library reports what is wrong.
bool open_library(PictureLibrary& library, const char* path) {
    switch (library.open(path)) {
    case PictureLibrary::OpenResult::opened:
        return true;
    // Only a file that cannot be opened is reported here. A malformed one is already reported by
    // the library, so it fails silently.
    case PictureLibrary::OpenResult::cannot_open:
        fail(std::string("cannot open ") + path);
        return false;
    case PictureLibrary::OpenResult::malformed:
        return false;
    }
    // Reached only for a value outside the three handled results.
    return false;
}

int list_command(const char* path) {
    PictureLibrary library;
    if (!open_library(library, path)) return EXIT_FAILURE;
    // One DecodedBitmap and reason are reused for every entry.
    DecodedBitmap bitmap;
    std::string reason;
    for (size_t i = 0; i < library.count(); ++i) {
        const PictureEntry& entry = library.entries()[i];
        std::string size = "not a bitmap";
        if (entry.is_bitmap()) {
            if (decode_bitmap(entry.data.data(), entry.data.size(), bitmap, reason))
                size = std::to_string(bitmap.width) + "x" + std::to_string(bitmap.height);
            else
                size = "bad bitmap: " + reason;
        }
        // One tab-separated line per entry: the library's list line made printable, the decoded
        // size or the reason it failed, then the tile size.
        std::printf("%s\t%s\ttile %dx%d\n", printable(library.list_line(i)).c_str(), size.c_str(),
                    entry.tile_width, entry.tile_height);
    }
    return EXIT_SUCCESS;
}

// Adds the pictures in order and saves; nothing is written unless every one was added.
int add_command(bool fresh, const char* path, int count, char** pictures,
                PictureImporter importer) {
    PictureLibrary library;
    // --new does not read an existing file; it only sets the path, so save writes a library
    // holding just the new pictures.
    if (fresh)
        library.set_path(path);
    else if (!open_library(library, path))
        return EXIT_FAILURE;
    for (int i = 0; i < count; ++i) {
        ImportedPicture picture;
        // Any failed import or add returns before save, so the file on disk stays unchanged.
        switch (importer(pictures[i], picture)) {
        case ImportResult::imported:
            break;
        case ImportResult::unreadable:
            return fail(std::string("cannot read ") + pictures[i]);
        case ImportResult::needs_image_reader:
            return COMMAND_NEEDS_IMAGE_READER;
        }
        if (library.add_picture(picture.name, std::move(picture.data)) !=
            PictureLibrary::AddResult::added)
            return EXIT_FAILURE;
    }
    return library.save() ? EXIT_SUCCESS : EXIT_FAILURE;
}

int convert_command(const char* model_name, const char* library, const char* target) {
    const DeviceModel* model = find_device_model(model_name);
    if (!model) return fail(std::string("no device model ") + model_name);
    bool complete = false;
    // Succeeds only when the conversion returns true and also sets complete.
    return convert_for_model(*model, target, library, &complete) && complete ? EXIT_SUCCESS
                                                                             : EXIT_FAILURE;
}

int export_command(const char* path, const char* number_text, const char* target) {
    PictureLibrary library;
    if (!open_library(library, path)) return EXIT_FAILURE;
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(number_text, &end, 10);
    // Rejects an empty number, trailing characters, an overflow reported through errno, and
    // anything outside 1 to count. "3" with two pictures fails; "2" exports index 1.
    if (*number_text == '\0' || *end || errno || number < 1 || size_t(number) > library.count())
        return fail(std::string("no picture ") + number_text + " in " + path);
    return library.export_picture(size_t(number - 1), target) ? EXIT_SUCCESS : EXIT_FAILURE;
}
} // namespace

int run_command_line(int argc, char** argv, PictureImporter importer) {
    // With no arguments the mode is empty and falls through to usage.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--list" && argc == 3) return list_command(argv[2]);
    // --new accepts zero pictures (argc 3), while --add needs at least one (argc 4).
    if ((mode == "--new" && argc >= 3) || (mode == "--add" && argc >= 4))
        return add_command(mode == "--new", argv[2], argc - 3, argv + 3, importer);
    if (mode == "--help") {
        // Help goes to standard error like a usage error but exits with success.
        usage();
        return EXIT_SUCCESS;
    }
    if (mode == "--convert" && argc == 5) return convert_command(argv[2], argv[3], argv[4]);
    if (mode == "--export" && argc == 5) return export_command(argv[2], argv[3], argv[4]);
    return usage();
}
