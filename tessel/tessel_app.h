// CTesselApp, Tessel's application object: brings up Qt, shows the core's
// message boxes as real ones and runs the library dialog until it closes.
#pragma once

class CTesselApp {
public:
    // argv after Qt's own options: none, or the library to open. Gives the
    // process's exit status.
    static int run(int& argc, char** argv);
    static void install_message_boxes();
};
