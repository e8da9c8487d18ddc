/*
 * Loads qtbase_zh_CN from Qt's translations folder; the translator is parented to the application,
 * and deleted at once when loading fails.
 */
#include "gui/translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

void install_qt_translations(QApplication& application) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}
