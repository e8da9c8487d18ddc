// A machine for tests: programs are written in zqasm, run in a fresh directory
// (so "..\Sim.ini" is the test's own), and what they print, the message boxes
// and the service error codes are recorded.
#pragma once

#include "platform/message_box.h"
#include "platform/testing/temp_dir.h"
#include "simvm/console.h"
#include "simvm/machine.h"
#include "simvm/machine_loop.h"
#include "zqasm/zqasm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct RecordingConsole {
    std::string Text() const;

    std::vector<std::string> writes;
};

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "..\Sim.ini" for the manager's next start.
    void WriteSimIni(const std::string& text);
    // Assembles and loads a program; false (with a test failure) when it does not.
    bool Load(const std::string& source);
    // Load, then RunMachine.
    void Run(const std::string& source);
    std::string WriteProgramFile(const std::vector<uint8_t>& bytes);

    uint32_t& R(int n) { return Machine.R[n]; }
    uint32_t Symbol(const std::string& name) const { return m_assembly.symbols.at(name); }
    uint32_t Word(uint32_t offset) const;
    // The text a string reference names, or "<none>".
    std::string Text(uint32_t reference) const;

    TempDir m_root;
    std::unique_ptr<ScopedChdir> m_chdir;
    RecordingConsole m_console;
    ConsoleSink m_previousConsole;
    MessageBoxSink m_previousBoxes;
    std::vector<std::string> m_boxes; // "caption|text"
    static std::vector<int32_t> s_errors;
    Assembly m_assembly;
};
