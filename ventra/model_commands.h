// The device models Ventra builds for, with the start of the compiler's and the
// linker's command lines for each. Each start ends with a space: the rest of the
// command is joined to it without a separator.
#pragma once

struct ModelCommands {
    const char* list_item;      // the model's name in the drop-down list
    const char* compiler_start; // the compiler's name and options
    const char* linker_start;   // the linker's name and options
};

// Indexed by the model index: 0 is the simulator, 1 to 3 the devices.
inline constexpr ModelCommands g_modelCommands[] = {
    {"模拟器", "tool/Quillo.exe ", "tool/Mordo.exe "},
    {"T510", "tool/Quillo.exe -r ", "tool/Mordo.exe -r "},
    {"T520/T520T", "tool/Quillo.exe ", "tool/Mordo.exe "},
    {"T530/T560", "tool/Quillo.exe ", "tool/Mordo.exe -ck "},
};
inline constexpr int MODEL_COUNT = int(sizeof g_modelCommands / sizeof g_modelCommands[0]);
inline constexpr int MODEL_SIMULATOR = 0;
