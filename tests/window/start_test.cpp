// Where the window starts and which folder it works in: the folder used last, a folder that
// holds no tables, the keys in the grid, and Qt's own dialogs in the window's language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>

#include "FormFixture.h"
#include "app/TableChoices.h"
#include "app/window/parts/QtTranslation.h"
#include "app/window/parts/StatusLine.h"

namespace {

class StartTest : public FormTest {
  protected:
    // A folder under the test's own, with the sample registry in it when samples is set;
    // its path as the working directory shows it.
    QString makeFolder(const char* name, bool samples) {
        const std::filesystem::path folder = dir_ / name;
        std::filesystem::create_directory(folder);
        if (samples) {
            for (const auto& entry : std::filesystem::directory_iterator(REGISTRY_SAMPLES_DIR)) {
                std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
            }
        }
        return QFileInfo(QString::fromStdString(folder.string())).canonicalFilePath();
    }
    QString message() const { return form->statusBar()->findChild<StatusLine*>()->message(); }
    static QString native(const QString& path) { return QDir::toNativeSeparators(path); }

    // Runs check on the next dialog of type T that becomes modal over the window (polled:
    // it is opened in a loop of its own); the flag it returns is set once check ran.
    template <class T>
    std::shared_ptr<bool> whenOpen(std::function<void(T&)> check) {
        auto seen = std::make_shared<bool>(false);
        auto* poll = new QTimer(form.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, check = std::move(check)] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            *seen = true;
            check(*dialog);
        });
        poll->start();
        return seen;
    }

    // The question about a folder without tables, once it is open; its text in asked.
    QMessageBox* waitForQuestion() {
        QMessageBox* box = nullptr;
        (void)QTest::qWaitFor(
            [&box] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box != nullptr && box->isVisible();
            },
            2000);
        return box;
    }
    // A key typed in the question as a keyboard with Cyrillic letters sends it (a letter
    // clicks its button after a short animation).
    static void typeIn(QWidget& box, int key) {
        QWidget* target = box.focusWidget() != nullptr ? box.focusWidget() : &box;
        if (key >= 0x80 && key < Qt::Key_Escape) {
            const QString text = QChar(key).toLower();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &release);
        } else {
            QTest::keyClick(target, static_cast<Qt::Key>(key));
        }
        QCoreApplication::processEvents();
    }
    static constexpr int kKeyHere = 0x041D;  // Н: «Начать новый реестр здесь»
    static constexpr int kKeyOther = 0x0412;  // В: «Выбрать другую папку…»

    static QStringList buttonTexts(const QWidget& dialog) {
        QStringList texts;
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->isVisible()) texts.push_back(button->text());
        }
        return texts;
    }
};

}  // namespace

TEST_F(StartTest, WithoutAFolderTheOneUsedLastOpens) {
    const QString last = makeFolder("last", true);
    WindowSettings().addRecentFolder(last);
    openForm();  // in the test's folder, which holds no tables
    EXPECT_EQ(QDir::currentPath(), last);
    EXPECT_EQ(form->pTable->grid().RowCount(), 8);  // the samples' vehicles and the input row
    EXPECT_TRUE(form->windowTitle().contains(native(last)));
    EXPECT_EQ(message(), "«Транспортные средства»: прочитано записей: 7.");
}

TEST_F(StartTest, AFolderUsedLastThatIsGoneIsSaidAndTheWorkingDirectoryOpens) {
    const QString gone = QString::fromStdString((dir_ / "gone").string());
    WindowSettings().addRecentFolder(gone);
    copySamples();
    const QString here = QDir::currentPath();
    openForm();
    EXPECT_EQ(QDir::currentPath(), here);
    EXPECT_EQ(form->pTable->grid().RowCount(), 8);
    EXPECT_EQ(message(), QString::fromUtf8("Папка «%1», открытая в прошлый раз, недоступна: её "
                                           "нет. Открыта рабочая папка. «Транспортные средства»: "
                                           "прочитано записей: 7.")
                             .arg(native(gone)));
    // Kept among the recent ones (it may be a disk not plugged in), after the folder used now.
    EXPECT_EQ(WindowSettings().recentFolders(), (QStringList{here, gone}));
}

TEST_F(StartTest, AtStartAFolderWithoutTablesIsAskedAboutAndANewRegistryWritesNothing) {
    const QString here = QDir::currentPath();
    openForm();
    EXPECT_EQ(message(),
              QString::fromUtf8("В папке «%1» нет ни одной таблицы реестра.").arg(native(here)));
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // not before the window is shown
    form->show();
    QMessageBox* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(),
              QString::fromUtf8("В папке «%1» нет ни одной таблицы реестра.").arg(native(here)));
    EXPECT_EQ(buttonTexts(*question),
              (QStringList{"&Выбрать другую папку…", "&Начать новый реестр здесь", "Отмена"}));
    typeIn(*question, kKeyHere);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(QDir::currentPath(), here);
    EXPECT_EQ(message(), QString::fromUtf8("Новый реестр в папке «%1»: файлы таблиц появятся "
                                           "при первом сохранении.")
                             .arg(native(here)));
    EXPECT_EQ(WindowSettings().recentFolders(), QStringList{here});
    EXPECT_TRUE(entries().empty());
}

TEST_F(StartTest, OpeningAFolderWithoutTablesAsksFirstAndEscapeStaysWhereTheWindowWas) {
    openShown();
    const QString registry = QDir::currentPath();
    const QString empty = makeFolder("empty", false);
    form->openFolder(empty);
    QMessageBox* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(),
              QString::fromUtf8("В папке «%1» нет ни одной таблицы реестра.").arg(native(empty)));
    typeIn(*question, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(QDir::currentPath(), registry);
    EXPECT_EQ(form->pTable->grid().RowCount(), 8);
    EXPECT_EQ(WindowSettings().recentFolders(), QStringList{registry});

    // Asked again, a new registry there.
    form->activateWindow();  // as a window manager makes it once the question is gone
    form->openFolder(empty);
    QMessageBox* again = waitForQuestion();
    ASSERT_NE(again, nullptr);
    typeIn(*again, kKeyHere);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(QDir::currentPath(), empty);
    EXPECT_EQ(form->pTable->grid().RowCount(), 1);  // the input row
    EXPECT_TRUE(message().startsWith(QString::fromUtf8("Новый реестр в папке")))
        << message().toStdString();
    EXPECT_EQ(WindowSettings().recentFolders(), (QStringList{empty, registry}));
    EXPECT_TRUE(std::filesystem::is_empty(empty.toStdString()));
}

TEST_F(StartTest, AnotherFolderIsChosenInTheDialogTheQuestionOffers) {
    const QString registry = makeFolder("registry", true);
    openForm();  // in the folder "registry" is in
    form->show();
    QMessageBox* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    // The dialog starts in the folder asked about; the name of the one beside typed, then Enter.
    const std::shared_ptr<bool> chosen = whenOpen<QFileDialog>([&registry](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("registry"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    typeIn(*question, kKeyOther);
    EXPECT_TRUE(QTest::qWaitFor([&chosen] { return *chosen; }));
    EXPECT_TRUE(QTest::qWaitFor([&registry] { return QDir::currentPath() == registry; }));
    EXPECT_EQ(form->pTable->grid().RowCount(), 8);
    EXPECT_EQ(WindowSettings().recentFolders().value(0), registry);
}

TEST_F(StartTest, AFolderThatCannotBeOpenedIsSaidAndChangesNothing) {
    openShown();
    const QString registry = QDir::currentPath();
    writeFile("plain", "");
    const struct {
        QString folder;
        const char* why;
    } cases[] = {
        {QString::fromStdString((dir_ / "missing").string()), "её нет"},
        {QString::fromStdString((dir_ / "plain").string()), "это не папка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        form->openFolder(c.folder);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QDir::currentPath(), registry);
        EXPECT_EQ(message(), QString::fromUtf8("Папку «%1» не открыть: %2.")
                                 .arg(native(c.folder), QString::fromUtf8(c.why)));
    }
}

TEST_F(StartTest, TheKeysStartInTheGridOnItsFirstRow) {
    copySamples();
    openForm();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->pTable);
    const QModelIndex current = form->pTable->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.row(), 0);
    EXPECT_EQ(current.column(), 0);
    EXPECT_TRUE(form->pTable->selectionModel()->isSelected(current));  // it shows

    press(Qt::Key_Down);
    EXPECT_EQ(form->pTable->currentIndex().row(), 1);
    EXPECT_EQ(form->cmbSelect->ItemIndex(), kVehiclesItem);
}

TEST_F(StartTest, TheFolderDialogSpeaksRussianWithQtsTranslations) {
    const QString file =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (!QFileInfo::exists(file)) {
        GTEST_SKIP() << file.toStdString() << " is not installed (qt6-translations-l10n)";
    }
    const std::unique_ptr<QTranslator> translation = installQtTranslation();
    ASSERT_NE(translation, nullptr);
    openShown();
    QStringList texts;
    const std::shared_ptr<bool> opened = whenOpen<QFileDialog>([&texts](QFileDialog& dialog) {
        texts = buttonTexts(dialog);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&opened] { return *opened; }));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("&Выбрать"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Отмена"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains("Cancel"));
}
