#include "gui/file_filters.h"

QStringList name_filters_from_windows(const QString& windows_filter) {
    QStringList parts = windows_filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
        QString listed = '(' + patterns.join(' ') + ')';
        if (description.endsWith(listed))
            filters << description;
        else if (description.isEmpty())
            filters << listed;
        else
            filters << description + ' ' + listed;
    }
    return filters;
}
