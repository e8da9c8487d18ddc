// An About box: the program's icon, its name with version and an OK button
// "确定", in the font of the dialog it belongs to.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class CAboutBox : public QDialog {
public:
    CAboutBox(const QString& caption, const QString& name_and_version, const QImage& icon,
              QWidget* parent = nullptr);
};
