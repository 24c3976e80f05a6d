/*
 * Chooses the program's language from the locale and installs the translators that go with it.
 * Texts looked up before installTranslations has run come out in the language they are written in.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

Language languageOf(const QLocale& locale) {
    // The list is in order of preference, so German, English, Russian gives English. Only the
    // language part counts: en-GB is English too.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Russian) return Language::Russian;
        if (language == QLocale::English) return Language::English;
    }
    return Language::Other;
}

namespace {

void install(QCoreApplication& application, const QString& name, const QString& folder,
             std::vector<QTranslator*>& installed) {
    auto* translator = new QTranslator(&application);
    if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) {
        installed.push_back(translator);
    } else {
        // As a child of application, a translator that failed to load would otherwise stay in
        // memory until the application object is destroyed.
        delete translator;
    }
}

// Gives tr() the context "Translations", under which the translation files must list the text
// below.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(Translations)
};

}  // namespace

std::vector<QTranslator*> installTranslations(QCoreApplication& application, Language language) {
    std::vector<QTranslator*> installed;
    const QString ours = QStringLiteral(":/i18n");
    if (language == Language::English) {
        install(application, QStringLiteral("window_en"), ours, installed);
    }
    if (language == Language::Russian) {
        install(application, QStringLiteral("command_ru"), ours, installed);
        // Qt's translations are the system's (qt6-translations-l10n); without them its few
        // texts stay English.
        install(application, QStringLiteral("qtbase_ru"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath), installed);
    }
    return installed;
}

QString noDisplayText() {
    return Text::tr(
        "vehicle-registry: не удаётся открыть окно: нет дисплея, к которому можно подключиться. "
        "Без окна работают --check и --export-csv.\n");
}
