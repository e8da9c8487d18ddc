// A resource library of any bytes: read whole, then converted for every model
// (the conversion reads the file itself, following its offset table).
#include "fuzz/fuzz_input.h"
#include "platform/message_box.h"
#include "tessel/library_convert.h"
#include "tessel/rlb_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet =
        (set_message_box_sink([](const std::string&, const std::string&) {}), true);
    (void)quiet;
    std::string library = scratch_file("library.rlb", data, size);
    std::vector<PictureEntry> entries;
    std::string reason;
    read_library(library, entries, reason);
    std::string target = scratch_file("target.lib", nullptr, 0);
    for (const DeviceModel& model : device_models())
        convert_for_model(model, target, library);
    return 0;
}
