// The window's language: English under an English locale, Russian under a Russian one (and
// under any other), and every text of the translations finished.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTranslator>
#include <QXmlStreamReader>
#include <set>

#include "FormFixture.h"
#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/Translations.h"
#include "app/window/parts/StatusLine.h"

namespace {

// Holds the translators of the running test. They belong to the application object, which outlives
// a test, so one left installed would change the language of the tests after it. A test that
// installs translators itself must store them in installed as well, for TearDown to find.
class LanguageTest : public FormTest {
  protected:
    // The form goes first: taking a translator off sends a language change to the windows still
    // alive. Each translator leaves the application before it is deleted, and the base fixture is
    // torn down last.
    void TearDown() override {
        form.reset();
        for (QTranslator* translator : installed) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        FormTest::TearDown();
    }
    // The window on the samples, in language.
    void openIn(Language language) {
        // The translators must be in place before the form opens, because a text is looked up at
        // the moment translate is called; one fetched earlier would stay Russian.
        installed = installTranslations(*QCoreApplication::instance(), language);
        openShown();
    }
    // The titles keep their mnemonic ampersands, so expected values are written as "&File", not
    // "File".
    QStringList menuTitles() const {
        QStringList titles;
        for (QAction* action : form->menuBar()->actions()) titles << action->text();
        return titles;
    }
    // Reads the items by index, which leaves the current choice, and so the shown table, as it is.
    QStringList selectorItems() const {
        QStringList items;
        for (int k = 0; k < form->cmbSelect->count(); ++k) items << form->cmbSelect->itemText(k);
        return items;
    }
    QString status() const { return form->statusBar()->findChild<StatusLine*>()->message(); }

    std::vector<QTranslator*> installed;
};

// The language decides, not the territory: ru_UA is Russian just as ru_RU is. "C" counts as Other
// and not as English, since QLocale gives it a language of its own.
TEST(LanguageOfLocaleTest, RussianAndEnglishAreKnownTheRestIsOther) {
    const struct {
        const char* locale;
        Language language;
    } cases[] = {
        {"ru_RU", Language::Russian}, {"ru_UA", Language::Russian}, {"en_US", Language::English},
        {"en_GB", Language::English}, {"de_DE", Language::Other},   {"C", Language::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(languageOf(QLocale(QString::fromLatin1(c.locale))), c.language);
    }
}

TEST_F(LanguageTest, EnglishLocaleGivesAnEnglishWindow) {
    openIn(Language::English);
    // Stops the test here when no translator was found; otherwise each text below would fail and
    // hide the one cause.
    ASSERT_FALSE(installed.empty()) << "the English translation is not in the resources";
    EXPECT_EQ(form->pBtnAdd->text(), QStringLiteral("Add record"));
    EXPECT_EQ(form->pBtnSave->text(), QStringLiteral("Save changes"));
    EXPECT_EQ(menuTitles(), (QStringList{"&File", "&Edit", "&Table", "&Help"}));
    EXPECT_EQ(selectorItems(), (QStringList{"Categories", "Fuels", "Models", "Inspections",
                                            "Owners", "Vehicles"}));
    EXPECT_EQ(form->cmbSelect->currentText(), QStringLiteral("Vehicles"));
    EXPECT_EQ(toQString(form->pHead->grid().Cells(0, 0)), QStringLiteral("Plate"));
    EXPECT_TRUE(status().contains(QStringLiteral("records read"))) << status().toStdString();
    // The words found above do not rule out a message that is half translated, so no Cyrillic
    // letter may remain. Ё and ё are listed by themselves because they lie outside the ranges А-Я
    // and а-я.
    EXPECT_FALSE(status().contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))))
        << status().toStdString();
}

// The Russian texts are the source texts in the code, so they are also what a language without a
// translation falls back to. The first menu and the last selector item stand for their whole lists
// here.
TEST_F(LanguageTest, RussianAndOtherLocalesKeepTheRussianWindow) {
    for (Language language : {Language::Russian, Language::Other}) {
        SCOPED_TRACE(static_cast<int>(language));
        openIn(language);
        EXPECT_EQ(form->pBtnAdd->text(), QString::fromUtf8("Добавить объект"));
        EXPECT_EQ(form->pBtnSave->text(), QString::fromUtf8("Сохранить изменения"));
        EXPECT_EQ(menuTitles().front(), QString::fromUtf8("&Файл"));
        EXPECT_EQ(selectorItems().back(), QString::fromUtf8("Транспортные средства"));
        EXPECT_TRUE(status().contains(QString::fromUtf8("прочитано записей")))
            << status().toStdString();
        TearDown();
        SetUp();
    }
}

// A count in the status line takes the English plural form its number asks for.
TEST_F(LanguageTest, EnglishCountsTakeTheirPluralForm) {
    openIn(Language::English);
    // The number is passed twice for two purposes: the last argument of translate picks the plural
    // form, and arg then fills %1, which translate leaves alone. With 1 the form is "%1 row" and
    // gives "1 row"; with 5 it is "%1 rows" and gives "5 rows".
    const QString one = QCoreApplication::translate("Orientation", "строк: %1", nullptr, 1).arg(1);
    const QString many = QCoreApplication::translate("Orientation", "строк: %1", nullptr, 5).arg(5);
    EXPECT_EQ(one, QStringLiteral("1 row"));
    EXPECT_EQ(many, QStringLiteral("5 rows"));
}

// Every table text the tables and the selector hold has its English form.
TEST_F(LanguageTest, EveryTableTextHasItsEnglishForm) {
    // No form is opened: the texts come straight from the table descriptions, so the translators
    // alone are enough.
    installed = installTranslations(*QCoreApplication::instance(), Language::English);
    const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    for (int k = 0; k < kTableCount; ++k) {
        const TableChoice& choice = tableChoice(k);
        QStringList texts{itemText(choice), recordText(choice)};
        for (int col = 0; col < choice.columns; ++col) texts << titleText(choice, col);
        for (const TableChoice::Reference& reference : choice.references) {
            texts << missingText(reference);
        }
        for (const QString& text : texts) {
            // A text without a translation comes back as its Russian source, so a single Cyrillic
            // letter gives it away.
            EXPECT_FALSE(text.contains(cyrillic)) << text.toStdString();
        }
    }
}

// The placeholders of a text: %1, %2... and %n, as a set.
std::set<QString> placeholders(const QString& text) {
    // As a set, the result ignores order and repetition, because a translation may reorder its
    // placeholders: "%2 of %1" and "%1, %2" both give {%1, %2}. The digits are taken greedily, so
    // %12 is one placeholder and not %1 followed by a 2.
    std::set<QString> found;
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    for (const auto& match : placeholder.globalMatch(text)) found.insert(match.captured());
    return found;
}

struct Message {
    QString source;
    QString type;          // "unfinished", "vanished"...: empty when finished
    QStringList forms;     // the translation, or its plural forms
};

// The messages of a .ts file.
std::vector<Message> messagesOf(QIODevice& file) {
    // A message element opens a new entry at the back, and the elements inside it fill that entry.
    // The checks for an empty list keep back() from being called before the first message.
    std::vector<Message> messages;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"message") {
            messages.emplace_back();
        } else if (xml.name() == u"source" && !messages.empty()) {
            messages.back().source = xml.readElementText();
        } else if (xml.name() == u"translation" && !messages.empty()) {
            // The attribute is read before the text, since readElementText moves the reader on to
            // the end tag, where the attributes are gone.
            messages.back().type = xml.attributes().value(QStringLiteral("type")).toString();
            const QString text =
                xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (!text.isEmpty() && messages.back().forms.isEmpty()) {
                messages.back().forms << text;
            }
        }
        if (xml.name() == u"numerusform" && !messages.empty()) {
            messages.back().forms << xml.readElementText();
        }
    }
    // The loop also ends on broken XML, because atEnd is true after an error; without this check a
    // file cut in the middle would pass with the messages read so far. EXPECT is used since ASSERT
    // cannot stand in a function that returns a value.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// Each message of the .ts files: finished, not empty, and with the placeholders of its source
// (a lost %2 would drop a file name from a message unseen).
TEST(TranslationFilesTest, EveryMessageIsFinishedWithTheSourcesPlaceholders) {
    for (const char* name : {"window_en.ts", "command_ru.ts"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(REGISTRY_TRANSLATIONS_DIR "/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::vector<Message> messages = messagesOf(file);
        // An empty list would let the loop below pass without checking anything.
        EXPECT_FALSE(messages.empty());
        for (const Message& message : messages) {
            SCOPED_TRACE(message.source.toStdString());
            EXPECT_TRUE(message.type.isEmpty()) << message.type.toStdString();
            // A message with no text at all ends the whole test, including the file still to come;
            // the other checks in this loop report and go on.
            ASSERT_FALSE(message.forms.isEmpty());
            for (const QString& form : message.forms) {
                EXPECT_FALSE(form.trimmed().isEmpty());
                EXPECT_EQ(placeholders(form), placeholders(message.source)) << form.toStdString();
            }
        }
    }
}

}  // namespace
