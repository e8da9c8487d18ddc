/*
 * A table-driven check of name_filters_from_windows: each Windows filter string next to the Qt
 * name filters it must give, in order.
 */
#include "gui/file_filters.h"

#include <gtest/gtest.h>

namespace {
TEST(FileFilters, WindowsFiltersBecomeQtNameFilters) {
    struct Case {
        const char* windows;
        QStringList qt;
    };
    const Case cases[] = {
        {"ZQ程序(bas,txt)|*.bas;*.txt|所有文件|*.*|",
         {QStringLiteral("ZQ程序(bas,txt) (*.bas *.txt)"), QStringLiteral("所有文件 (*)")}},
        {"资源库(*.rlb)|*.rlb|", {QStringLiteral("资源库(*.rlb)")}},
        {"Basic Source Files (*.bas;*.txt)|*.bas;*.txt|All Files (*.*)|*.*|",
         {QStringLiteral("Basic Source Files (*.bas *.txt)"), QStringLiteral("All Files (*)")}},
        {"Basic dest Files (*.bsc)|*.bsc|", {QStringLiteral("Basic dest Files (*.bsc)")}},
        {"|*.bin|", {QStringLiteral("(*.bin)")}},
        // Listed the Windows way without a space: Qt's list once, not both.
        {"位图文件(*.bmp)|*.bmp|所有文件(*.*)|*.*|"
         "图片文件(*.png;*.gif)|*.png;*.gif|",
         {QStringLiteral("位图文件(*.bmp)"), QStringLiteral("所有文件 (*)"),
          QStringLiteral("图片文件 (*.png *.gif)")}},
    };
    // fromUtf8, because the literals hold Chinese as UTF-8; on failure the input string is
    // printed.
    for (const Case& c : cases)
        EXPECT_EQ(name_filters_from_windows(QString::fromUtf8(c.windows)), c.qt) << c.windows;
}
} // namespace
