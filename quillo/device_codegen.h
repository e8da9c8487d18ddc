// The back end: intermediate code (a .bsc image as the compiler writes it) into
// assembly text for the device machine, one template per instruction. The text
// is assembled together with the device runtime (runtime/core, runtime/screen)
// by the linker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DeviceCode {
    std::string assembly; // empty when the image could not be translated
    std::string error;    // why not, one line of UTF-8
};

DeviceCode generate_device_code(const std::vector<uint8_t>& bsc);

// The label of the device code of the intermediate instruction at pos (an
// offset in the image); the object's line rows name code by it.
std::string code_label(uint32_t pos);
