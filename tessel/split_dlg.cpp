#include "tessel/split_dlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "gui/dialog_units.h"
#include "platform/message_box.h"

namespace {
// What a title bar needs to show the whole title: the title in bold, with room
// for the window icon and three boxes (some desktops draw minimise and maximise
// even for a dialog that cannot use them), and their margins.
int title_bar_width(const QString& title, QFont font) {
    font.setBold(true);
    const int box = QFontMetrics(font).height() + 8;
    return QFontMetrics(font).horizontalAdvance(title) + 6 * box;
}
} // namespace

CSplitDlg::CSplitDlg(int tile_width, int tile_height, QWidget* parent)
    : QDialog(parent), m_tileWidth(tile_width), m_tileHeight(tile_height) {
    if (parent) setFont(parent->font());
    setWindowTitle(QStringLiteral("分割设置"));
    // A small dialog of a fixed size: a title and a close box, no minimise or
    // maximise boxes to crowd the title out of its narrow bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    DialogBaseUnits base = dialog_base_units(font());
    QSize size = dialog_units_to_pixels(base, 0, 0, 93, 53).size();
    size.setWidth(std::max(size.width(), title_bar_width(windowTitle(), font())));
    setFixedSize(size);

    auto label = [&](const char* text, int y) {
        auto* made = new QLabel(QString::fromUtf8(text), this);
        made->setGeometry(dialog_units_to_pixels(base, 7, y + 2, 36, 8));
    };
    auto edit = [&](int value, int y) {
        auto* made = new QLineEdit(QString::number(value), this);
        made->setGeometry(dialog_units_to_pixels(base, 45, y, 40, 12));
        return made;
    };
    label("分割宽度", 7);
    m_widthEdit = edit(tile_width, 7);
    label("分割高度", 22);
    m_heightEdit = edit(tile_height, 22);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setGeometry(dialog_units_to_pixels(base, 7, 37, 36, 12));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setGeometry(dialog_units_to_pixels(base, 49, 37, 36, 12));
    connect(ok, &QPushButton::clicked, this, &CSplitDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* CSplitDlg::edit(int id) const {
    return id == IDC_TILE_WIDTH ? m_widthEdit : id == IDC_TILE_HEIGHT ? m_heightEdit : nullptr;
}

void CSplitDlg::accept() {
    int values[2];
    QLineEdit* edits[2] = {m_widthEdit, m_heightEdit};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        values[i] = edits[i]->text().trimmed().toInt(&ok);
        // A tile of negative size cuts nothing: the conversion would take it as
        // no split at all, while the label showed it as set.
        const char* refusal = !ok             ? "请输入一个整数。"
                              : values[i] < 0 ? "请输入一个不小于 0 的整数。"
                                              : nullptr;
        if (refusal) {
            show_message_box(refusal);
            edits[i]->setFocus();
            edits[i]->selectAll();
            return;
        }
    }
    m_tileWidth = values[0];
    m_tileHeight = values[1];
    QDialog::accept();
}
