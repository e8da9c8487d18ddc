// CBuildApp, Ventra's application object: brings up Qt, runs the build dialog
// modally and ends when it closes.
#pragma once

class CBuildApp {
public:
    // argv after Qt's own options: none, or a source file for the dialog's
    // source field. Gives the process's exit status.
    static int run(int& argc, char** argv);
};
