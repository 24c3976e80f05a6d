#include "app/Translations.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

Language languageOf(const QLocale& locale) {
    for (const QString& name : locale.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Russian) return Language::Russian;
        if (language == QLocale::English) return Language::English;
    }
    return Language::Other;
}

namespace {

void install(QCoreApplication& application, const QString& name) {
    auto* translator = new QTranslator(&application);
    if (translator->load(name, QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace

void installTranslations(QCoreApplication& application, Language language) {
    if (language == Language::English) install(application, QStringLiteral("window_en"));
    if (language == Language::Russian) install(application, QStringLiteral("command_ru"));
}
