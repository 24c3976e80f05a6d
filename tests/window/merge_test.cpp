// Two windows (or a window and another program) on one folder: saves that merge instead of
// writing over each other, the rows both changed chosen side by side, a save over that says
// first what it undoes, and changes on disk told while a table is shown.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <filesystem>

#include "FormFixture.h"
#include "Questions.h"
#include "app/window/SaveMerge.h"
#include "app/window/parts/ConflictDialog.h"
#include "app/window/parts/FileWatch.h"
#include "app/window/parts/StatusLine.h"
#include "storage/TableRow.h"
#include "tables/owners.h"

namespace {

constexpr int kCategories = 0;
constexpr int kOwners = 4;
constexpr int kOwner2 = 1;  // grid rows of the samples' owners 2 and 3
constexpr int kOwner3 = 2;

class MergeTest : public FormTest {
  protected:
    void TearDown() override {
        other.reset();
        FormTest::TearDown();
    }

    // The sample registry, with this form and another one on it, both on the owners.
    void openTwoOnOwners() {
        openShown();
        other = std::make_unique<TForm1>(nullptr);
        other->DoCreate();
        for (TForm1* window : {form.get(), other.get()}) {
            activate(*window);
            press(Qt::Key_5, Qt::ControlModifier);  // Таблица › 5 Владельцы
            ASSERT_EQ(window->session().shown(), kOwners);
        }
    }

    static void activate(TForm1& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.pTable->setFocus();
    }

    // The cell's text replaced by typing: F2, all of it selected, the text, Enter.
    static void typeInto(TForm1& window, int col, int row, const QString& text) {
        activate(window);
        window.pTable->setCurrentIndex(window.pTable->model()->index(row, col));
        press(Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Letter by letter, as a keyboard gives them (keyClicks takes ASCII alone).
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

    // How many owners the file holds, and a cell of one of them as a load shows it.
    static int ownersInFile() {
        TStringGrid grid = gridFor<OwnerTable>();
        return tableInfoOf<OwnerTable>()->loadOutcome(grid).records;
    }
    static QString ownerCell(int col, int row) {
        TStringGrid grid = gridFor<OwnerTable>();
        tableInfoOf<OwnerTable>()->loadOutcome(grid);
        return row < grid.RowCount() ? toQString(grid.Cells(col, row)) : QString();
    }
    static QString phoneOfOwner2() { return ownerCell(OwnerTable::Phone, kOwner2); }

    // The same telephone of owner 2 changed in both windows, the other one saving first;
    // this one saves, merges from the question, and presses keys in the conflict dialog.
    void conflictOnOwner2Telephone(std::initializer_list<int> keys) {
        openTwoOnOwners();
        typeInto(*other, OwnerTable::Phone, kOwner2, "+7 4822 00-00-01");
        saveByKey(*other);
        ASSERT_TRUE(statusOf(*other).startsWith(QString::fromUtf8("Сохранено")));
        typeInto(*form, OwnerTable::Phone, kOwner2, "+7 4822 00-00-02");
        saveByKey(*form);
        QWidget* question = openQuestion(*form);
        ASSERT_NE(question, nullptr);
        pressIn(*question, Qt::Key_Return);  // «Объединить», the default
        auto* dialog = qobject_cast<ConflictDialog*>(openQuestion(*form));
        ASSERT_NE(dialog, nullptr);
        auto* lines = dialog->findChild<QTableWidget*>();
        // One conflict, side by side: loaded, the file now, this window's.
        ASSERT_EQ(lines->rowCount(), 3);
        EXPECT_EQ(lines->item(0, 1 + OwnerTable::Phone)->text(), "+7 4822 56-11-09");
        EXPECT_EQ(lines->item(1, 1 + OwnerTable::Phone)->text(), "+7 4822 00-00-01");
        EXPECT_EQ(lines->item(2, 1 + OwnerTable::Phone)->text(), "+7 4822 00-00-02");
        EXPECT_EQ(QApplication::focusWidget(), lines);
        for (const int key : keys) pressIn(*dialog, key);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TForm1> other;
};

}  // namespace

TEST_F(MergeTest, TwoWindowsChangingDifferentOwnersBothKeepTheirChanges) {
    openTwoOnOwners();
    typeInto(*other, OwnerTable::Phone, kOwner2, "+7 4822 00-00-01");
    saveByKey(*other);
    typeInto(*form, OwnerTable::Name, kOwner3, "ООО «Волга»");
    saveByKey(*form);
    // Refused: the file changed since it was loaded; the question offers the merge.
    EXPECT_TRUE(statusOf(*form).startsWith(QString::fromUtf8("Не сохранено")));
    QWidget* question = openQuestion(*form);
    ASSERT_NE(question, nullptr);
    pressIn(*question, Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_EQ(phoneOfOwner2(), "+7 4822 00-00-01");
    EXPECT_EQ(ownerCell(OwnerTable::Name, kOwner3), QString::fromUtf8("ООО «Волга»"));
    EXPECT_EQ(ownersInFile(), 5);
    EXPECT_EQ(shown(form->pTable, OwnerTable::Phone, kOwner2), "+7 4822 00-00-01");
    EXPECT_FALSE(form->session().modified());
    EXPECT_TRUE(statusOf(*form).contains(QString::fromUtf8("Объединено")))
        << statusOf(*form).toStdString();

    // The merge was one step: Ctrl+Z shows this window's grid as it was before it.
    activate(*form);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(form->pTable, OwnerTable::Phone, kOwner2), "+7 4822 56-11-09");
    EXPECT_EQ(shown(form->pTable, OwnerTable::Name, kOwner3), QString::fromUtf8("ООО «Волга»"));
    EXPECT_TRUE(form->session().modified());
}

TEST_F(MergeTest, BothChangingOneTelephoneShowsTheConflictAndKeepsTheFilesValueWhenChosen) {
    // Up to the file's line, Enter chooses it, Enter again merges.
    conflictOnOwner2Telephone({Qt::Key_Up, Qt::Key_Return, Qt::Key_Return});
    EXPECT_EQ(form->merge().openQuestion(), nullptr);
    EXPECT_EQ(phoneOfOwner2(), "+7 4822 00-00-01");
    EXPECT_EQ(shown(form->pTable, OwnerTable::Phone, kOwner2), "+7 4822 00-00-01");
    EXPECT_FALSE(form->session().modified());
}

TEST_F(MergeTest, BothChangingOneTelephoneKeepsThisWindowsValueWhenChosen) {
    conflictOnOwner2Telephone({Qt::Key_Space, Qt::Key_Return});
    EXPECT_EQ(phoneOfOwner2(), "+7 4822 00-00-02");
    EXPECT_EQ(shown(form->pTable, OwnerTable::Phone, kOwner2), "+7 4822 00-00-02");
    EXPECT_FALSE(form->session().modified());
}

TEST_F(MergeTest, EscapeInTheConflictDialogChangesNothing) {
    conflictOnOwner2Telephone({Qt::Key_Escape});
    EXPECT_EQ(form->merge().openQuestion(), nullptr);
    EXPECT_EQ(phoneOfOwner2(), "+7 4822 00-00-01");
    EXPECT_EQ(shown(form->pTable, OwnerTable::Phone, kOwner2), "+7 4822 00-00-02");
    EXPECT_TRUE(form->session().modified());
}

TEST_F(MergeTest, SaveOverListsWhatItWouldUndoAndAsks) {
    openTwoOnOwners();
    typeInto(*other, OwnerTable::Phone, kOwner2, "+7 4822 00-00-01");
    saveByKey(*other);
    typeInto(*form, OwnerTable::Name, kOwner3, "ООО «Волга»");
    saveByKey(*form);
    QWidget* refused = openQuestion(*form);
    ASSERT_NE(refused, nullptr);
    ASSERT_TRUE(pressButton(*refused, "Сохранить &поверх…"));

    auto* question = qobject_cast<QMessageBox*>(openQuestion(*form));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->text().contains(QString::fromUtf8("записей: 1")))
        << question->text().toStdString();
    EXPECT_EQ(question->informativeText(),
              QString::fromUtf8("«2»: Телефон «+7 4822 00-00-01» станет «+7 4822 56-11-09»"));
    // Escape, the default: nothing is written.
    pressIn(*question, Qt::Key_Escape);
    EXPECT_EQ(phoneOfOwner2(), "+7 4822 00-00-01");
    EXPECT_TRUE(form->session().modified());

    // Asked again and agreed to: the other window's telephone is written over.
    activate(*form);
    form->merge().saveOver();
    ASSERT_TRUE(answer(*form, "Сохранить &поверх"));
    EXPECT_EQ(phoneOfOwner2(), "+7 4822 56-11-09");
    EXPECT_EQ(ownerCell(OwnerTable::Name, kOwner3), QString::fromUtf8("ООО «Волга»"));
    EXPECT_FALSE(form->session().modified());
}

TEST_F(MergeTest, AChangeByAnotherProgramIsToldWhileTheTableIsShownAndOwnSavesAreNot) {
    openShown();
    choose(kCategories);
    QToolButton* merge = form->statusBar()->findChild<QToolButton*>("mergeButton");
    QToolButton* reread = form->statusBar()->findChild<QToolButton*>("rereadButton");
    ASSERT_NE(merge, nullptr);
    EXPECT_FALSE(merge->isVisible());
    const int rows = form->pTable->grid().RowCount();

    // Another program appends a record.
    writeFile("categories.txt", readFile("categories.txt") + "E\n<br/>\nПрицепы\n<br/>\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return statusOf(*form).contains(QString::fromUtf8("изменён другой программой")); },
        2000))
        << statusOf(*form).toStdString();
    EXPECT_TRUE(merge->isVisible());
    EXPECT_TRUE(reread->isVisible());
    // Nothing changed in the grid without the clerk.
    EXPECT_EQ(form->pTable->grid().RowCount(), rows);
    EXPECT_FALSE(form->session().modified());

    // «Объединить» with nothing of its own: the grid shows the file, nothing to save.
    QTest::mouseClick(merge, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->pTable->grid().RowCount(), rows + 1);
    EXPECT_EQ(shown(form->pTable, 0, rows - 1), "E");
    EXPECT_FALSE(form->session().modified());
    EXPECT_FALSE(merge->isVisible());

    // The window's own save is no foreign change.
    ASSERT_TRUE(type(1, 0, "Мотоциклы"));
    activate(*form);
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(statusOf(*form).startsWith(QString::fromUtf8("Сохранено")))
        << statusOf(*form).toStdString();
    QTest::qWait(static_cast<int>(FileWatch::kDebounce.count()) * 4);
    EXPECT_TRUE(statusOf(*form).startsWith(QString::fromUtf8("Сохранено")));
    EXPECT_FALSE(merge->isVisible());

    // A save by another program replaces the file by a rename: still seen.
    writeFile("categories.new", readFile("categories.txt") + "F\n<br/>\nПолуприцепы\n<br/>\n");
    std::filesystem::rename("categories.new", "categories.txt");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return statusOf(*form).contains(QString::fromUtf8("изменён другой программой")); },
        2000));
    writeFile("categories.txt", readFile("categories.txt") + "G\n<br/>\nЕщё\n<br/>\n");
    activate(*form);
    press(Qt::Key_F5);  // Перечитать
    EXPECT_EQ(shown(form->pTable, 0, rows + 1), "G");
}
