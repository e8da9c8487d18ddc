/*
 * Compiles sources into numbered files in the test's temporary directory and runs .bsc files
 * headless, gathering the exit status, end code, end offset and every shown message into a
 * RunResult. SetUp starts the emulator on the fixture's own screen before any run. run compiles
 * and then hands the .bsc to run_file, and image writes a hand-built .bsc for run_file. The
 * m_files counter is shared by run and image, so every file written gets a new name.
 */
#include "halden/cli/tests/run_fixture.h"

#include "compiler/compile_driver.h"
#include "compiler/compile_messages.h"
#include "halden/cli/headless_run.h"
#include "halden/cli/key_script.h"
#include "icode/intermediate_code.h"
#include "interp/emulator_start.h"
#include "platform/byte_file.h"
#include "platform/show_message.h"

void InterpRun::SetUp() {
    ASSERT_TRUE(start_emulator(&m_screen.screen, HALDEN_FONT_DIR));
}

RunResult InterpRun::run(const std::string& source, const std::string& keys, uint32_t timeout_ms) {
    std::string name = m_dir.file("p" + std::to_string(++m_files));
    write_whole_file(name + ".bas", source.data(), source.size());
    std::string outcome;
    // The compiler's last message is kept only for the failure report, and the earlier sink is
    // restored before the run starts.
    MessageSink previous = set_message_sink([&](const std::string& text) { outcome = text; });
    CompileMessage message = compile_file(name + ".bas", name + ".bsc");
    set_message_sink(previous);
    EXPECT_EQ(message, MSG_SUCCESS) << source << ": " << outcome;
    return run_file(name + ".bsc", keys, timeout_ms);
}

RunResult InterpRun::run_file(const std::string& path, const std::string& keys,
                              uint32_t timeout_ms) {
    HeadlessRun request;
    request.program = path;
    request.timeout_ms = timeout_ms;
    std::string error;
    // A key script that does not parse fails the test but does not stop the run.
    EXPECT_TRUE(parse_key_script(keys, request.keys, error)) << error;
    RunResult result;
    HeadlessOutcome outcome =
        run_headless(request, [&](const std::string& text) { result.messages.push_back(text); });
    result.exit_status = outcome.exit_status;
    result.end_code = outcome.end_code;
    result.end_offset = outcome.end_offset;
    return result;
}

std::string InterpRun::image(const std::vector<uint8_t>& code, uint16_t global_size) {
    // The header is BSC_CODE_START zero bytes with the global size stored low byte first, so
    // 0x2401 is written as 0x01 then 0x24.
    std::vector<uint8_t> bytes(BSC_CODE_START, 0);
    bytes[BSC_GLOBAL_SIZE] = uint8_t(global_size);
    bytes[BSC_GLOBAL_SIZE + 1] = uint8_t(global_size >> 8);
    bytes.insert(bytes.end(), code.begin(), code.end());
    std::string name = m_dir.file("h" + std::to_string(++m_files) + ".bsc");
    write_whole_file(name, bytes.data(), bytes.size());
    return name;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "|" : "") + lines[i];
    return text;
}
