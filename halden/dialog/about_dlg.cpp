/*
 * Builds a fixed-size modal About dialog with one grid row: the program icon drawn at 48 pixels,
 * the title text and an OK button that accepts.
 */
#include "halden/dialog/about_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "halden/dialog/app_icon.h"
#include "halden/dialog/halden_title.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    if (parent) setFont(parent->font()); // the font of the dialog it belongs to
    setWindowTitle(QStringLiteral("关于 halden"));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(draw_app_icon(48)));
    auto* name = new QLabel(QString::fromUtf8(HALDEN_TITLE), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(name, 0, 1, Qt::AlignVCenter);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    // SetFixedSize gives the dialog the layout's size hint and keeps the user from resizing it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}
