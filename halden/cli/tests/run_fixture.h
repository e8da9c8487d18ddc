// Test support: compiles Quillo programs and runs them the way halden --run
// does, on the interpreter thread, with the emulated screen and the fonts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "halden/device/testing/screen_text.h"
#include "platform/testing/temp_dir.h"

struct RunResult {
    int exit_status = -1;
    uint8_t end_code = 0xFF;
    uint32_t end_offset = 0;           // where in the .bsc the run ended
    std::vector<std::string> messages; // show_message texts, XPRINT lines among them
};

class InterpRun : public ::testing::Test {
protected:
    void SetUp() override;

    // Compiles the source (the test fails when it does not compile) and runs it.
    RunResult run(const std::string& source, const std::string& keys = "",
                  uint32_t timeout_ms = 5000);
    // Runs a file as it stands.
    RunResult run_file(const std::string& path, const std::string& keys = "",
                       uint32_t timeout_ms = 5000);
    // Writes a .bsc file of the 0x46-byte header (the given global area size), a
    // main DATA record without items, and the code; gives its path.
    std::string image(const std::vector<uint8_t>& code, uint16_t global_size = 0);

    std::string screen() const { return screen_text(m_screen.screen); }
    std::string area(int x, int y, int w, int h) const {
        return screen_area(m_screen.screen, x, y, w, h);
    }

    TestScreen m_screen;
    TempDir m_dir;
    int m_files = 0;
};

// Lines joined with '|', for compact expectations.
std::string joined(const std::vector<std::string>& lines);
