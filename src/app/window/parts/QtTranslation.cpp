/*
 * Loads Qt's Russian catalogue from Qt's own translations folder and hands it to the caller
 * installed.
 */
#include "app/window/parts/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

std::unique_ptr<QTranslator> installQtTranslation() {
    // Russian whatever the locale: the window's own texts are.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return nullptr;
    }
    // The application does not own it; the translator's destructor uninstalls it.
    QCoreApplication::installTranslator(translator.get());
    return translator;
}
