// Lcd, the LCD companion of simvm: "Lcd WIDTH HEIGHT" opens the window "YelmLcd"
// of class "LcdClass", which shows the shared frame "共享内存". simvm also uses
// it to show its message boxes: "Lcd --message-box CAPTION TEXT".
#include "companions/lcd/lcd_window.h"
#include "gui/translations.h"
#include "platform/command_line_help.h"
#include "platform/owner_process.h"

#include <QApplication>
#include <QMessageBox>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

namespace {

const char USAGE[] = "usage: Lcd [WIDTH HEIGHT]\n"
                     "       Lcd --message-box CAPTION TEXT\n"
                     "       Lcd --help | --version\n";

int ShowMessageBox(int argc, char** argv) {
    QApplication app(argc, argv);
    install_qt_translations(app);
    const QString caption = QString::fromUtf8(argv[2]);
    QMessageBox box(QMessageBox::NoIcon, caption.isEmpty() ? QString("错误") : caption,
                    QString::fromUtf8(argv[3]), QMessageBox::Ok);
    // The box belongs to the simvm that shows it, and goes with it.
    OwnerWatch owner;
    if (owner.open())
        owner.start([&box] { QMetaObject::invokeMethod(&box, [] { QCoreApplication::exit(0); }); });
    box.exec();
    return 0;
}

bool ParseSide(const char* text, int& side) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end || value <= 0 || value > kLargestSide) return false;
    side = int(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        int answered = answer_help_or_version(argv[1], "Lcd", USAGE);
        if (answered >= 0) return answered;
    }
    if (argc == 4 && std::strcmp(argv[1], "--message-box") == 0) return ShowMessageBox(argc, argv);
    LcdGeometry geometry;
    if (argc != 1 &&
        (argc != 3 || !ParseSide(argv[1], geometry.Width) || !ParseSide(argv[2], geometry.Height)))
        return usage_error(USAGE);
    QApplication app(argc, argv);
    install_qt_translations(app);
    WindowEndpoint endpoint;
    if (!endpoint.create("LcdClass", "YelmLcd")) {
        std::fprintf(stderr, "Lcd: an LCD window is open already\n");
        return 1;
    }
    CLcdWindow window(geometry);
    window.show();
    // Started by a simvm that has gone (killed, crashed): nobody is left to
    // show frames or take keys, so the window goes too, without telling a "Sim"
    // window that may be another simulator's.
    OwnerWatch owner;
    if (owner.open())
        owner.start([&window] {
            QMetaObject::invokeMethod(&window, [&window] {
                window.HandleMessage(WindowMessage{kCloseMessage, 0, 0, {}});
                QCoreApplication::exit(0);
            });
        });

    // The bus thread hands each message to the GUI thread and waits for its
    // result, as a sender waits for a window; once the GUI has ended it answers 0.
    std::atomic<bool> closing{false};
    std::thread bus([&] {
        endpoint.run([&](const WindowMessage& message) -> int64_t {
            if (closing) return 0;
            if (message.message == kOwnerQueryMessage)
                return owner.owner_gone() ? kOwnerGoneAnswer : 0;
            auto result = std::make_shared<std::promise<int64_t>>();
            std::future<int64_t> future = result->get_future();
            QMetaObject::invokeMethod(
                &window,
                [&window, message, result] { result->set_value(window.HandleMessage(message)); },
                Qt::QueuedConnection);
            while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (closing) return 0;
            return future.get();
        });
    });
    int code = app.exec();
    closing = true;
    endpoint.quit();
    bus.join();
    return code;
}
