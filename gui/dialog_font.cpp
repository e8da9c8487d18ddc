/*
 * Returns the dialogs' "宋体" 9-point font. The first call registers the listed faces as substitutes
 * for "宋体", through a function-local static so this happens once per process, and Qt falls back to
 * them in that order when the face is missing.
 */
#include "gui/dialog_font.h"

#include <QStringList>

QFont dialog_font() {
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("AR PL UMing CN"),
                                                            QStringLiteral("AR PL SungtiL GB"),
                                                            QStringLiteral("Noto Serif CJK SC"),
                                                            QStringLiteral("WenQuanYi Zen Hei")});
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
}
