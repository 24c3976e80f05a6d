// The window on a registry in a database: two clerks' windows on one database, each told of
// the other's saves and both changes kept; the title naming the database; a role that may
// only read; a folder opened afterwards as before.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "DatabaseFixture.h"
#include "Questions.h"
#include "app/window/DatabaseSession.h"
#include "db/DatabasePlace.h"
#include "app/window/TableSession.h"
#include "app/window/Unit1.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/WindowSettings.h"
#include "platform/widgets/TextCodec.h"
#include "storage/RegistryPlace.h"
#include "tables/owners.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOwners = 4;  // the selector's item
constexpr int kOwner2 = 1;  // grid rows of the samples' owners 2 and 3
constexpr int kOwner3 = 2;

class WindowDatabaseTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        WindowSettings().clear();
        fs::create_directories("folder");
        for (const TableInfo* table : registryTables()) {
            fs::copy_file(fs::path(REGISTRY_SAMPLES_DIR) / table->file, fs::path("folder") / table->file);
        }
        ASSERT_TRUE(importFolder(*db_, "folder").ok());
    }
    void TearDown() override {
        windows_.clear();
        setRegistryPlace(nullptr);
        DatabaseTest::TearDown();
    }

    // A window made as the program makes it, in the test's (empty) working directory.
    TForm1& newWindow() {
        windows_.push_back(std::make_unique<TForm1>(nullptr));
        windows_.back()->DoCreate();
        activate(*windows_.back());
        return *windows_.back();
    }

    // The window on target through Файл › «Открыть базу данных…», the target typed into its
    // dialog; then on the owners.
    static void openThroughMenu(TForm1& window, const std::string& target) {
        activate(window);
        QTimer::singleShot(0, [target] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* line = dialog->findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            QTest::keyClicks(line, QString::fromStdString(target));
            QTest::keyClick(line, Qt::Key_Return);
        });
        triggerOpen(window);
        showOwners(window);
    }
    static void triggerOpen(TForm1& window) {
        for (QAction* action : window.findChildren<QAction*>()) {
            if (action->text() == QString::fromUtf8("Открыть &базу данных…")) {
                action->trigger();
                QCoreApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no Открыть базу данных… in the menu";
    }
    static void showOwners(TForm1& window) {
        activate(window);
        press(Qt::Key_5, Qt::ControlModifier);  // Таблица › 5 Владельцы
        ASSERT_EQ(window.session().shown(), kOwners);
    }

    static void activate(TForm1& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.pTable->setFocus();
    }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        QCoreApplication::processEvents();
    }
    static QString shown(TStringGridView* view, int col, int row) {
        return view->model()->index(row, col).data().toString();
    }

    // The cell's text replaced by typing: F2, all of it selected, the text, Enter.
    static void typeInto(TForm1& window, int col, int row, const QString& text) {
        activate(window);
        window.pTable->setCurrentIndex(window.pTable->model()->index(row, col));
        press(Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (const QChar letter : text) {
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(letter),
                                Qt::NoModifier);
        }
        press(Qt::Key_Return);
        ASSERT_EQ(shown(window.pTable, col, row), text);
    }
    static void saveByKey(TForm1& window) {
        activate(window);
        press(Qt::Key_S, Qt::ControlModifier);
    }
    static QString statusOf(const TForm1& window) {
        return window.statusBar()->findChild<StatusLine*>()->message();
    }
    // Waits up to two seconds for the status line of window to say text.
    static bool saysSoon(const TForm1& window, const QString& text) {
        return QTest::qWaitFor([&] { return statusOf(window).contains(text); }, 2000);
    }

    // An owner's cell as the database holds it.
    QString ownerInDatabase(int col, int row) {
        TStringGrid grid(5, 1);
        const DatabaseLoad load = databaseTableOf(*tableInfoOf<OwnerTable>()).load(*db_, grid);
        EXPECT_EQ(load.outcome.status, LoadOutcome::Status::Read);
        return row < grid.RowCount() ? toQString(grid.Cells(col, row)) : QString();
    }

    std::vector<std::unique_ptr<TForm1>> windows_;
};

const QString kOtherSavedOwners = QString::fromUtf8("Таблицу «Владельцы» сохранил другой клерк");

}  // namespace

TEST_F(WindowDatabaseTest, TwoClerksChangeDifferentOwnersBothKeptAndEachIsToldOfTheOther) {
    TForm1& first = newWindow();
    openThroughMenu(first, target_);
    TForm1& second = newWindow();
    second.openDatabase(QString::fromStdString(target_));
    showOwners(second);
    const std::string database = PgServer::instance()->lastDatabaseName();
    for (TForm1* window : {&first, &second}) {
        EXPECT_TRUE(window->windowTitle().contains(QString::fromUtf8("база данных")));
        EXPECT_TRUE(window->windowTitle().contains(QString::fromStdString("/" + database)))
            << window->windowTitle().toStdString();
        EXPECT_EQ(shown(window->pTable, OwnerTable::Phone, kOwner2), "+7 4822 56-11-09");
    }

    typeInto(first, OwnerTable::Phone, kOwner2, "+7 4822 00-00-01");
    saveByKey(first);
    EXPECT_TRUE(statusOf(first).startsWith(QString::fromUtf8("Сохранено в базе данных")))
        << statusOf(first).toStdString();
    EXPECT_TRUE(saysSoon(second, kOtherSavedOwners)) << statusOf(second).toStdString();
    // Its own save is no news to the window that made it.
    EXPECT_FALSE(statusOf(first).contains(kOtherSavedOwners));

    // The second clerk's save finds the table saved since its load: the merge joins both.
    typeInto(second, OwnerTable::Name, kOwner3, QString::fromUtf8("ООО «Волга»"));
    saveByKey(second);
    EXPECT_TRUE(statusOf(second).startsWith(QString::fromUtf8("Не сохранено")))
        << statusOf(second).toStdString();
    QWidget* question = openQuestion(second);
    ASSERT_NE(question, nullptr);
    pressIn(*question, Qt::Key_Return);  // «Объединить», the default
    QCoreApplication::processEvents();
    EXPECT_TRUE(statusOf(second).contains(QString::fromUtf8("Объединено")))
        << statusOf(second).toStdString();
    EXPECT_FALSE(second.session().modified());
    EXPECT_TRUE(saysSoon(first, kOtherSavedOwners)) << statusOf(first).toStdString();

    EXPECT_EQ(ownerInDatabase(OwnerTable::Phone, kOwner2), "+7 4822 00-00-01");
    EXPECT_EQ(ownerInDatabase(OwnerTable::Name, kOwner3), QString::fromUtf8("ООО «Волга»"));
    EXPECT_EQ(shown(second.pTable, OwnerTable::Phone, kOwner2), "+7 4822 00-00-01");
}

TEST_F(WindowDatabaseTest, RoleThatMayOnlyReadBrowsesButItsSaveIsRefusedWithTheReason) {
    for (const std::string sql : {"CREATE ROLE clerk_reader LOGIN",
                                  "GRANT SELECT ON ALL TABLES IN SCHEMA public TO clerk_reader"}) {
        Result done = db_->exec(sql);
        // The role belongs to the server: a test run before may have made it.
        if (!done.ok()) {
            EXPECT_EQ(done.error().sqlState, "42710") << done.error().message;
        }
    }
    TForm1& window = newWindow();
    window.openDatabase(QString::fromStdString(
        PgServer::instance()->target(PgServer::instance()->lastDatabaseName(), "clerk_reader")));
    showOwners(window);
    EXPECT_TRUE(window.windowTitle().contains(QString::fromUtf8("clerk_reader@")));
    EXPECT_EQ(shown(window.pTable, OwnerTable::Phone, kOwner2), "+7 4822 56-11-09");

    typeInto(window, OwnerTable::Phone, kOwner2, "+7 4822 00-00-01");
    saveByKey(window);
    EXPECT_TRUE(statusOf(window).contains(QString::fromUtf8("разрешено только читать")))
        << statusOf(window).toStdString();
    EXPECT_TRUE(window.session().modified());
    EXPECT_EQ(ownerInDatabase(OwnerTable::Phone, kOwner2), "+7 4822 56-11-09");
}

TEST_F(WindowDatabaseTest, WindowStartedOnADatabaseSaysWhatItReadNotWhatTheFolderLacks) {
    // As the program starts on a database given on its command line, in a folder of no tables.
    std::string error;
    std::shared_ptr<DatabasePlace> place = DatabasePlace::open(target_, error);
    ASSERT_NE(place, nullptr) << error;
    setRegistryPlace(place);
    TForm1& window = newWindow();
    EXPECT_FALSE(statusOf(window).contains(QString::fromUtf8("нет ни одной таблицы")))
        << statusOf(window).toStdString();
    EXPECT_TRUE(statusOf(window).contains(QString::fromUtf8("прочитано записей")))
        << statusOf(window).toStdString();
}

TEST_F(WindowDatabaseTest, FolderOpenedAfterADatabaseWorksAsBefore) {
    TForm1& window = newWindow();
    window.openDatabase(QString::fromStdString(target_));
    showOwners(window);
    // Unsaved edits in a database cannot go to recovery files: said, then given up on a
    // second try.
    typeInto(window, OwnerTable::Phone, kOwner2, "+7 4822 00-00-01");
    const QString folder = QString::fromStdString(fs::absolute("folder").string());
    window.openFolder(folder);
    EXPECT_TRUE(statusOf(window).contains(QString::fromUtf8("не сберегаются")))
        << statusOf(window).toStdString();
    EXPECT_TRUE(window.windowTitle().contains(QString::fromUtf8("база данных")));
    window.openFolder(folder);
    EXPECT_TRUE(registryPlace().isFolder());
    EXPECT_TRUE(window.windowTitle().contains(folder)) << window.windowTitle().toStdString();
    EXPECT_EQ(shown(window.pTable, OwnerTable::Phone, kOwner2), "+7 4822 56-11-09");

    typeInto(window, OwnerTable::Phone, kOwner2, "+7 4822 00-00-03");
    saveByKey(window);
    EXPECT_TRUE(statusOf(window).startsWith(QString::fromUtf8("Сохранено в owners.txt")))
        << statusOf(window).toStdString();
    TStringGrid grid(5, 1);
    {
        InFolder in(folder.toStdString());
        (void)tableInfoOf<OwnerTable>()->loadOutcome(grid);
    }
    EXPECT_EQ(toQString(grid.Cells(OwnerTable::Phone, kOwner2)), "+7 4822 00-00-03");
    // The database kept what it had.
    EXPECT_EQ(ownerInDatabase(OwnerTable::Phone, kOwner2), "+7 4822 56-11-09");
}
