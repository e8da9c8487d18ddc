#include "gui/file_filters.h"

QStringList name_filters_from_windows(const QString& windows_filter) {
    QStringList parts = windows_filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
        QString listed = '(' + patterns.join(' ') + ')';
        // "All Files (*.*)" and "所有文件(*.*)" list their patterns the Windows way:
        // that list gives way to Qt's, which the dialog would otherwise add to it.
        QString windows_listed = '(' + parts[i + 1] + ')';
        if (windows_listed != listed && description.endsWith(windows_listed)) {
            description.chop(windows_listed.size());
            while (description.endsWith(' '))
                description.chop(1);
        }
        if (description.endsWith(listed))
            filters << description;
        else if (description.isEmpty())
            filters << listed;
        else
            filters << description + ' ' + listed;
    }
    return filters;
}
