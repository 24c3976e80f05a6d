#pragma once

#include <QTranslator>
#include <memory>

// Qt's own texts (the buttons of its dialogs, the folder dialog, a line edit's context menu)
// in the window's language, Russian, from Qt's translations (Debian: qt6-translations-l10n).
// Needs the application object. Returns the translator, installed in the application while
// it lives; nullptr when the translations are not installed, and Qt's texts stay English.
std::unique_ptr<QTranslator> installQtTranslation();
