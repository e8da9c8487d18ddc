// halden: the Quillo compiler and emulator. With --compile it compiles one
// source file without any window and prints the outcome on standard output.
#include <cstdio>
#include <cstring>
#include <string>

#include "compile_driver.h"
#include "compile_messages.h"
#include "show_message.h"

static int usage() {
    std::fprintf(stderr, "usage: halden --compile SOURCE DEST\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "--compile") != 0) return usage();
    std::string shown;
    bool any = false;
    set_message_sink([&](const std::string& text) {
        shown = text;
        any = true;
    });
    compile_file(argv[2], argv[3]);
    if (any) std::printf("%s\n", shown.c_str());
    return any && shown == g_compileMessages[MESSAGE_SUCCESS] ? 0 : 1;
}
