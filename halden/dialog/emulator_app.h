// CEmulatorApp, halden's application object: brings up Qt, shows message boxes
// as real ones, runs the emulator dialog modally and ends when it closes.
#pragma once

class CEmulatorApp {
public:
    // argv after Qt's own options: none, or SOURCE and an optional DEST. Gives the
    // process's exit status.
    static int run(int& argc, char** argv);

    // Message boxes of the cores (font loading) as modal boxes with an OK button,
    // from whichever thread shows them.
    static void install_message_boxes();
};
