/*
 * Finds the INI profile and reads or writes single string entries in it through the platform
 * profile functions. Each call works out the path again from the generic config location and the
 * executable's base name; a write first creates the directory.
 */
#include "halden/dialog/dialog_profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/profile.h"

std::string profile_path() {
    QString directory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Named after the program the user started: halden hands its own name on when
    // it starts the dialog program.
    QString name = QFileInfo(QCoreApplication::arguments().value(0)).completeBaseName();
    // An empty argv[0] gives an empty base name.
    if (name.isEmpty()) name = QStringLiteral("halden");
    // completeBaseName drops only the last suffix: "halden-dialog" gives "halden-dialog.ini".
    return QDir(directory).filePath(name + QStringLiteral(".ini")).toStdString();
}

QString get_profile_string(const char* section, const char* key, const QString& fallback) {
    return QString::fromStdString(
        profile_get_string(profile_path(), section, key, fallback.toStdString()));
}

bool write_profile_string(const char* section, const char* key, const QString& value) {
    std::string path = profile_path();
    // The result of mkpath is not checked.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    return profile_write_string(path, section, key, value.toStdString());
}
