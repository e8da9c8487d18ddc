// An About box: the program's icon, its name with version and an OK button.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class CAboutBox : public QDialog {
public:
    CAboutBox(const QString& caption, const QString& name_and_version, const QPixmap& icon,
              QWidget* parent = nullptr);
};
