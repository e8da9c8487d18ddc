// The interpreter on its own: loading a .bsc file and running it to its end code
// on the test's thread, without the hand-over's second thread or a shell. Whole
// programs run the way halden --run runs them are tested in halden/cli/tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halden/device/device_state.h"
#include "halden/device/fonts.h"
#include "halden/device/handover.h"
#include "halden/device/testing/screen_text.h"
#include "icode/intermediate_code.h"
#include "interp/interp.h"
#include "platform/byte_file.h"
#include "platform/testing/temp_dir.h"

namespace {
class InterpAlone : public ::testing::Test {
protected:
    void SetUp() override {
        interp_reset_state();
        device_reset_state();
        load_fonts(HALDEN_FONT_DIR);
        g_runState = RUN_REQUESTED;
    }
    void TearDown() override { device_reset_state(); }

    // A .bsc file of the header, a main DATA record without items, and the code.
    std::string image(const std::vector<uint8_t>& code) {
        std::vector<uint8_t> bytes(BSC_CODE_START, 0);
        bytes.insert(bytes.end(), code.begin(), code.end());
        std::string name = m_dir.file("p" + std::to_string(++m_files) + ".bsc");
        write_whole_file(name, bytes.data(), bytes.size());
        return name;
    }
    // The top text row as '#' and '.'.
    std::string top_row() const { return screen_area(m_screen.screen, 0, 0, 160, 12); }

    TestScreen m_screen;
    TempDir m_dir;
    int m_files = 0;
};

TEST_F(InterpAlone, EndIsAnOrdinaryEnd) {
    interp_run_once(image({OP_END}).c_str());
    EXPECT_EQ(run_end_code(), 0);
}

TEST_F(InterpAlone, AMissingFileEndsWithFileOpen) {
    interp_run_once(m_dir.file("none.bsc").c_str());
    EXPECT_EQ(run_end_code(), 10);
    EXPECT_STREQ(run_error_text(10), "FILE OPEN ERROR");
    EXPECT_NE(top_row().find('#'), std::string::npos) << "the end text is drawn";
}

TEST_F(InterpAlone, AnOpcodeWithoutHandlerEndsWithError) {
    interp_run_once(image({0x00}).c_str());
    EXPECT_EQ(run_end_code(), 9);
    interp_run_once(image({OP_ENDPROG}).c_str());
    EXPECT_EQ(run_end_code(), 9);
}

TEST_F(InterpAlone, AStopRequestEndsTheRunWithoutAMessage) {
    g_runState = RUN_IDLE;
    interp_run_once(image({OP_JMP, 0x00, 0x4B, 0x00}).c_str());
    EXPECT_EQ(run_end_code(), 0);
    EXPECT_EQ(top_row().find('#'), std::string::npos);
}

TEST(InterpEndTexts, OnlyFaultsHaveTexts) {
    EXPECT_EQ(run_error_text(0), nullptr);
    EXPECT_EQ(run_error_text(1), nullptr);
    EXPECT_STREQ(run_error_text(4), "Zero Divided!");
    EXPECT_EQ(run_error_text(30), nullptr);
    EXPECT_EQ(run_error_text(200), nullptr);
}
} // namespace
