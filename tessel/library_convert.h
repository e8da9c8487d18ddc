// A resource library converted for a device model: the target library (".lib"),
// N, the offset table and one block (size, picture) per bitmap picture. Pictures
// that are not bitmap files get no block and offset 0.
#pragma once

#include <string>
#include <vector>

struct DeviceModel {
    const char* name; // as the menu shows it and the command line takes it
    int menu_id;
    int format;      // PIC_GREY4 or PIC_RGB565
    bool big_endian; // the T510 variant: big-endian numbers, inverted pixels
};
// The models in menu order.
const std::vector<DeviceModel>& device_models();
// The model of a command-line name ("T510", "T520", "T520T", "T530", "T560" or
// a menu text), or null.
const DeviceModel* find_device_model(const std::string& name);

// Writes the little-endian target library from the library file at library_path
// (not from an editor's memory). Reports failures through message boxes; true
// when the target was written, also after a picture stopped the conversion;
// complete, when given, tells whether every picture was converted.
bool convert_library(const std::string& target_path, const std::string& library_path, int format,
                     bool* complete = nullptr);

// What the convert menu does after the file dialog: convert for the model into
// target_path and show "转换成功！" when that worked.
bool convert_for_model(const DeviceModel& model, const std::string& target_path,
                       const std::string& library_path, bool* complete = nullptr);
