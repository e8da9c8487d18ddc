/*
 * Builds a modal About dialog with the icon, the name-and-version text and a default OK button
 * that accepts the dialog, all in one grid row. The labels, button and layout are created with the
 * dialog as parent, so the dialog owns and deletes them.
 */
#include "gui/about_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CAboutBox::CAboutBox(const QString& caption, const QString& name_and_version, const QPixmap& icon,
                     QWidget* parent)
    : QDialog(parent) {
    if (parent) setFont(parent->font()); // the font of the dialog it belongs to
    setWindowTitle(caption);
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setPixmap(icon);
    auto* name = new QLabel(name_and_version, this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->addWidget(picture, 0, 0, Qt::AlignTop);
    grid->addWidget(name, 0, 1, Qt::AlignVCenter);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized and grows to
    // fit a long name.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}
