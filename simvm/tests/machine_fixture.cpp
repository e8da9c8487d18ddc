/*
 * Implements the MachineTest fixture. SetUp enters a fresh run directory under the temp root,
 * sends console writes, message boxes and service error codes into recorders, and initialises
 * machine memory; TearDown resets the machine and restores the previous sinks and directory. Load
 * assembles zqasm source, wraps the image with program_file, writes it to program.bin and loads
 * that file; Run also runs the machine. Word and Text read results back out of machine memory
 * afterwards.
 */
#include "simvm/tests/machine_fixture.h"

#include "platform/byte_file.h"
#include "simvm/machine_state.h"
#include "simvm/mem_vct.h"
#include "simvm/program_file.h"
#include "simvm/services.h"
#include "simvm/string_table.h"

#include <filesystem>

// The error observer set in SetUp is a captureless lambda, so codes go into this static list,
// which is cleared on each SetUp.
std::vector<int32_t> MachineTest::s_errors;

std::string RecordingConsole::Text() const {
    std::string all;
    for (const std::string& w : writes)
        all += w;
    return all;
}

void MachineTest::SetUp() {
    // The run directory is a child of the root, so "..\Sim.ini" from inside it is the file
    // WriteSimIni writes.
    std::filesystem::create_directory(m_root.file("run"));
    m_chdir = std::make_unique<ScopedChdir>(m_root.file("run"));
    // The previous sinks are kept so that TearDown can put them back.
    m_previousConsole =
        SetConsoleSink([this](std::string_view text) { m_console.writes.emplace_back(text); });
    m_previousBoxes =
        set_message_box_sink([this](const std::string& text, const std::string& caption) {
            m_boxes.push_back(caption + "|" + text);
        });
    s_errors.clear();
    SetServiceErrorObserver([](int32_t code) { s_errors.push_back(code); });
    ASSERT_TRUE(MemVctInit());
}

void MachineTest::TearDown() {
    ResetMachineState();
    MemVctRelease();
    SetServiceErrorObserver(nullptr);
    SetConsoleSink(std::move(m_previousConsole));
    set_message_box_sink(m_previousBoxes);
    m_chdir.reset();
}

void MachineTest::WriteSimIni(const std::string& text) {
    ASSERT_TRUE(write_whole_file(m_root.file("Sim.ini"), text.data(), text.size()));
}

std::string MachineTest::WriteProgramFile(const std::vector<uint8_t>& bytes) {
    std::string path = m_root.file("program.bin");
    EXPECT_TRUE(write_whole_file(path, bytes.data(), bytes.size()));
    return path;
}

bool MachineTest::Load(const std::string& source) {
    // Cleared first so that Symbol sees only this program's labels, even after a failed assembly.
    m_assembly = Assembly{};
    if (!assemble(source, m_assembly)) {
        ADD_FAILURE() << m_assembly.errors[0] << "\n" << source;
        return false;
    }
    if (!LoadProgram(WriteProgramFile(program_file(m_assembly.image)))) {
        ADD_FAILURE() << "program did not load";
        return false;
    }
    return true;
}

void MachineTest::Run(const std::string& source) {
    if (Load(source)) RunMachine();
}

uint32_t MachineTest::Word(uint32_t offset) const {
    // Rejects any word whose four bytes would run past the end of memory; with 1024 bytes, offset
    // 1020 is read but 1021 is not.
    if (offset > Machine.MemorySize - 4) {
        ADD_FAILURE() << "word outside memory";
        return 0;
    }
    const uint8_t* p = Machine.Memory + offset;
    // Little-endian: the bytes 44 33 22 11 give 0x11223344.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string MachineTest::Text(uint32_t reference) const {
    StringRef s = ResolveString(reference);
    if (!s) return "<none>";
    // Copies exactly Length bytes, so the text need not end in a zero byte.
    return std::string(reinterpret_cast<const char*>(s.Text), s.Length);
}
