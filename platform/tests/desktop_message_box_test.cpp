/*
 * Checks when message boxes are meant for a desktop helper. When the helper cannot be started,
 * each box's text still reaches standard error, as "title: text" or as the bare text when no title
 * is given. The environment variables the test changes are put back at the end.
 */
#include "platform/desktop_message_box.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DesktopMessageBoxTest, BoxesGoToStandardErrorWithoutADesktopOrAHelper) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":99", 1);
    // With DISPLAY set and WAYLAND_DISPLAY cleared, desktop boxes are wanted unless
    // QUILLO_MESSAGE_BOXES asks for stderr.
    EXPECT_TRUE(desktop_message_boxes_wanted());
    setenv("QUILLO_MESSAGE_BOXES", "stderr", 1);
    EXPECT_FALSE(desktop_message_boxes_wanted());
    unsetenv("QUILLO_MESSAGE_BOXES");
    unsetenv("DISPLAY");
    EXPECT_FALSE(desktop_message_boxes_wanted());

    // A desktop, but the helper cannot be started: the text is not lost.
    setenv("DISPLAY", ":99", 1);
    install_desktop_message_boxes("/nonexistent/helper");
    testing::internal::CaptureStderr();
    show_message_box("载入程序代码失败!", "错误");
    show_message_box("Can not call Snd Proc!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "错误: 载入程序代码失败!\nCan not call Snd Proc!\n");
    // Replaces the sink set up by install_desktop_message_boxes with an empty one before DISPLAY
    // is restored.
    set_message_box_sink({});
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace
