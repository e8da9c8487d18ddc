#include "companions/lcd/lcd_window.h"
#include "platform/shared_memory.h"
#include "platform/testing/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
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

    // Answers the next file dialog in place of the user once it is open.
    static void AnswerFileDialog(std::function<void(QFileDialog*)> answer) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (!dialog || !dialog->isVisible()) continue;
                timer->stop();
                timer->deleteLater();
                answer(dialog);
                return;
            }
        });
        timer->start(10);
    }
    // The window shown and active, as a user has it: shortcuts work only then.
    static void ShowActive(CLcdWindow& window) {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.View()->setFocus();
    }
    static std::vector<uint8_t> ScreenRecord(int width, int height) {
        std::vector<uint8_t> record(32, 0);
        const int32_t words[4] = {width, height, 32, width * height * 4};
        std::memcpy(record.data(), words, sizeof words);
        return record;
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

// The remembered zoom is what the user asked for; the window shows the largest
// zoom up to it that fits the screen, and goes back to it for a smaller LCD.
TEST_F(LcdWindowTest, ZoomStaysWithinTheScreen) {
    CLcdWindow window({160, 96});
    window.SetZoom(4);
    window.show();
    const QRect available = window.screen()->availableGeometry();
    ASSERT_LT(160 * 4, available.width()); // the test's premise: 4x fits at 160 x 96
    EXPECT_EQ(window.View()->Zoom(), 4);

    SharedMemory block;
    ASSERT_TRUE(block.create("共享内存", 320 * 240 * 4));
    ASSERT_EQ(window.HandleMessage({kCopyDataMessage, 0, 1, ScreenRecord(320, 240)}), 1);
    QApplication::processEvents();
    const int zoom = window.View()->Zoom();
    EXPECT_LT(zoom, 4);
    EXPECT_GE(zoom, 1);
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    // One step larger would not have fitted.
    EXPECT_GT(320 * (zoom + 1), available.width() - (window.width() - window.View()->width()));
    EXPECT_EQ(QSettings("Quillo", "Lcd").value("zoom").toInt(), 4);

    ASSERT_TRUE(block.create("共享内存", 160 * 96 * 4));
    ASSERT_EQ(window.HandleMessage({kCopyDataMessage, 0, 1, ScreenRecord(160, 96)}), 1);
    EXPECT_EQ(window.View()->Zoom(), 4);
}

// The window's zoom keys are its own: neither the key nor the Ctrl pressed for
// it reaches the program. Ctrl with any other key, and Ctrl alone, still do, in
// the order pressed. The keys come as the window system delivers them.
TEST_F(LcdWindowTest, ZoomKeysDoNotReachTheProgram) {
    CLcdWindow window({160, 96});
    window.SetZoom(2);
    ShowActive(window);
    QWindow* handle = window.windowHandle();
    auto key = [handle](bool press, int code, Qt::KeyboardModifiers held) {
        QTest::simulateEvent(handle, press, code, held, QString(), false);
    };
    const auto ctrl = Qt::ControlModifier;
    struct Case {
        Qt::Key key;
        int zoom;
    } cases[] = {{Qt::Key_Minus, 1}, {Qt::Key_Equal, 2}, {Qt::Key_Plus, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        key(true, Qt::Key_Control, Qt::NoModifier);
        key(true, c.key, ctrl);
        key(false, c.key, ctrl);
        key(false, Qt::Key_Control, ctrl);
        EXPECT_EQ(window.View()->Zoom(), c.zoom);
    }
    // Ctrl held over two zoom steps, let go in between the key's press and release.
    key(true, Qt::Key_Control, Qt::NoModifier);
    key(true, Qt::Key_Plus, ctrl);
    key(false, Qt::Key_Plus, ctrl);
    key(true, Qt::Key_Minus, ctrl);
    key(false, Qt::Key_Control, ctrl);
    key(false, Qt::Key_Minus, Qt::NoModifier);
    EXPECT_EQ(window.View()->Zoom(), 3);

    // Ctrl+Shift+= taken by the window, Shift let go before the key: its release
    // comes as "=", not "+", and is the window's all the same. (Sent as the
    // window system would, its press going to the shortcuts only.)
    auto physical = [&window](QEvent::Type type, int code, Qt::KeyboardModifiers held,
                              quint32 scan) {
        QKeyEvent event(type, code, held, scan, 0, 0);
        QApplication::sendEvent(window.View(), &event);
    };
    const auto shift = Qt::ShiftModifier;
    physical(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 37);
    physical(QEvent::KeyPress, Qt::Key_Shift, ctrl, 50);
    physical(QEvent::ShortcutOverride, Qt::Key_Plus, ctrl | shift, 21);
    physical(QEvent::KeyRelease, Qt::Key_Shift, ctrl | shift, 50);
    physical(QEvent::KeyRelease, Qt::Key_Equal, ctrl, 21);
    physical(QEvent::KeyRelease, Qt::Key_Control, ctrl, 37);

    key(true, Qt::Key_Control, Qt::NoModifier);
    key(true, Qt::Key_A, ctrl);
    key(false, Qt::Key_A, ctrl);
    key(false, Qt::Key_Control, ctrl);
    key(true, Qt::Key_Control, Qt::NoModifier);
    key(false, Qt::Key_Control, ctrl);
    using M = std::array<uint32_t, 3>;
    std::vector<M> expect = {{kKeyDown, 17, 1},          {kKeyDown, 'A', 1},
                             {kKeyUp, 'A', 0xC0000001u}, {kKeyUp, 17, 0xC0000001u},
                             {kKeyDown, 17, 1},          {kKeyUp, 17, 0xC0000001u}};
    Seen(expect.size());
    QTest::qWait(50); // anything sent for the zoom keys would be behind these by now
    EXPECT_EQ(Seen(expect.size()), expect);
}

// "屏幕另存为 PNG" starts in the user's pictures folder, then in the folder last
// saved to.
TEST_F(LcdWindowTest, SavingStartsInPicturesThenTheLastFolder) {
    TempDir home;
    const QString pictures = QString::fromStdString(home.file("Bilder"));
    const QString other = QString::fromStdString(home.file("shots"));
    ASSERT_TRUE(QDir().mkpath(pictures) && QDir().mkpath(other));
    std::ofstream(m_config.file("user-dirs.dirs"))
        << "XDG_PICTURES_DIR=\"" << home.file("Bilder") << "\"\n";
    QSettings("Quillo", "Lcd").remove("saveFolder");

    CLcdWindow window({4, 2});
    SharedMemory block;
    ASSERT_TRUE(block.create("共享内存", 4 * 2 * 4));
    ASSERT_EQ(window.HandleMessage({kFrameReadyMessage, 0, 0, {}}), 1);
    QAction* save = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text().startsWith("屏幕另存为")) save = a;
    ASSERT_NE(save, nullptr);

    QString opened;
    AnswerFileDialog([&](QFileDialog* dialog) {
        opened = dialog->directory().absolutePath();
        dialog->selectFile(other + "/shot.png");
        static_cast<QDialog*>(dialog)->accept();
    });
    save->trigger();
    EXPECT_EQ(opened.toStdString(), pictures.toStdString());
    EXPECT_TRUE(QFileInfo(other + "/shot.png").isFile());

    AnswerFileDialog([&](QFileDialog* dialog) {
        opened = dialog->directory().absolutePath();
        dialog->reject();
    });
    save->trigger();
    EXPECT_EQ(opened.toStdString(), other.toStdString());
}

} // namespace
