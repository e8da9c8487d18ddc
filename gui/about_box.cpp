#include "gui/about_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

CAboutBox::CAboutBox(const QString& caption, const QString& name_and_version, const QImage& icon,
                     QWidget* parent)
    : QDialog(parent) {
    if (parent) setFont(parent->font());
    setWindowTitle(caption);
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(icon));
    auto* name = new QLabel(name_and_version, this);
    name->setObjectName(QStringLiteral("name"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->addWidget(picture, 0, 0, Qt::AlignTop);
    grid->addWidget(name, 0, 1, Qt::AlignVCenter);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}
