#pragma once

// The program's languages. The window's texts are written in Russian, the product's own
// language, and translated into English; the command line's texts are written in English and
// translated into Russian. Both translations are compiled at build into the program's
// resources (translations/*.ts).

#include <QLocale>
#include <QString>
#include <vector>

class QCoreApplication;
class QTranslator;

enum class Language { Russian, English, Other };

// The first of the locale's interface languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG for the
// system locale) that is Russian or English; Other when none is (C, POSIX, German...).
Language languageOf(const QLocale& locale);

// Installs in application the translations for language: the English window under English;
// the Russian command line and Qt's own Russian texts (--help's headings) under Russian; none
// otherwise (the window stays Russian, the command line English). Returns the translators
// installed, which belong to application.
std::vector<QTranslator*> installTranslations(QCoreApplication& application, Language language);

// What the program says when the window cannot be opened for want of a display: a window's
// text, in the window's language, said on standard error before there is a window.
QString noDisplayText();
