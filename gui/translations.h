// Qt's own Chinese translations, so that file choosers, message-box buttons and
// context menus speak the interface's language.
#pragma once

class QApplication;

// Loads Qt's translations for Simplified Chinese into the application; a missing
// translations package leaves Qt's English texts.
void install_qt_translations(QApplication& application);
