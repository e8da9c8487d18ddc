#include "companions/lcd/lcd_window.h"
#include "platform/shared_memory.h"
#include "platform/testing/temp_dir.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The LCD window on Qt's offscreen platform with a stand-in "Sim" window that
// records what the LCD forwards.
class LcdWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "lcd_window_tests";
        static char* argv[] = {name, nullptr};
        // Left to the end of the process: Qt's teardown after main has returned
        // would touch objects already gone.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        setenv("QUILLO_NAMESPACE", ("lcd-window-" + std::to_string(getpid())).c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_config.path().c_str(), 1);
        ASSERT_TRUE(m_sim.create("SimClass", "Sim"));
        m_thread = std::thread([this] {
            m_sim.run([this](const WindowMessage& m) -> int64_t {
                std::lock_guard<std::mutex> hold(m_lock);
                m_seen.push_back({m.message, m.wparam, m.lparam});
                return 0;
            });
        });
    }
    void TearDown() override {
        m_sim.quit();
        m_thread.join();
        unsetenv("QUILLO_NAMESPACE");
    }
    std::vector<std::array<uint32_t, 3>> Seen(size_t n) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_seen.size() >= n) return m_seen;
            }
            QTest::qWait(2);
        }
        std::lock_guard<std::mutex> hold(m_lock);
        return m_seen;
    }

    TempDir m_config;
    WindowEndpoint m_sim;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::array<uint32_t, 3>> m_seen;
};

TEST_F(LcdWindowTest, ForwardsKeysTextAndClicksInLcdPixels) {
    CLcdWindow window({320, 240});
    window.SetZoom(2);
    window.show();
    CLcdView* view = window.View();
    EXPECT_EQ(view->size(), QSize(640, 480));
    QTest::keyClick(view, Qt::Key_A);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(21, 41));
    QInputMethodEvent ime;
    ime.setCommitString("中");
    QApplication::sendEvent(view, &ime);
    auto seen = Seen(7);
    using M = std::array<uint32_t, 3>;
    const uint32_t at = 20 * 65536 + 10;
    std::vector<M> expect = {{kKeyDown, 'A', 1},         {kImeCharacter, 'a', 1},
                             {kKeyUp, 'A', 0xC0000001u}, {kLeftButtonDown, 1, at},
                             {kLeftButtonUp, 0, at},     {kImeCharacter, 0xD6, 1},
                             {kImeCharacter, 0xD0, 1}};
    EXPECT_EQ(seen, expect);
}

TEST_F(LcdWindowTest, ShowsFramesAndTakesNewGeometry) {
    CLcdWindow window({4, 2});
    SharedMemory block;
    ASSERT_TRUE(block.create("共享内存", 4 * 2 * 4));
    block.data()[0] = 0xFF; // blue at (0, 0)
    EXPECT_EQ(window.HandleMessage({kFrameReadyMessage, 0, 0, {}}), 1);
    EXPECT_EQ(window.Image().pixel(0, 0), 0xFF0000FFu);

    std::vector<uint8_t> record(32, 0);
    const int32_t words[4] = {8, 8, 32, 8 * 8 * 4};
    std::memcpy(record.data(), words, sizeof words);
    EXPECT_EQ(window.HandleMessage({kCopyDataMessage, 0, 1, {1, 2, 3}}), 0); // garbage
    ASSERT_TRUE(block.create("共享内存", 8 * 8 * 4));
    block.data()[8 * 8 * 4 - 2] = 0xFF; // red at (7, 7)
    EXPECT_EQ(window.HandleMessage({kCopyDataMessage, 0, 1, record}), 1);
    EXPECT_EQ(window.HandleMessage({kFrameReadyMessage, 0, 0, {}}), 1);
    EXPECT_EQ(window.Image().size(), QSize(8, 8));
    EXPECT_EQ(window.Image().pixel(7, 7), 0xFFFF0000u);

    TempDir dir;
    EXPECT_TRUE(window.SaveScreen(QString::fromStdString(dir.file("lcd.png"))));
}

} // namespace
