// Nothing silent, nothing lost: the status line after loads, saves and refused input; saves
// of a file changed since it was loaded; undo and redo; unsaved edits kept at close.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <cerrno>

#include "FormFixture.h"
#include "Questions.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/StatusReport.h"
#include "storage/FailureInjection.h"
#include "storage/RecoveryFile.h"
#include "storage/TableRow.h"
#include "tables/owners.h"

namespace {

// These numbers are positions in the table list: session().choose() takes them, and
// cmbSelect->ItemIndex() is compared with them. They have to follow the order of the program's
// tables, or a test would open one table and check another one's texts.
constexpr int kCategories = 0;
constexpr int kFuels = 1;
constexpr int kModels = 2;
constexpr int kInspections = 3;
constexpr int kOwners = 4;
constexpr int kVehicles = 5;

class KeepingTest : public FormTest {
  protected:
    // An armed failure belongs to no object of the test, so it would outlast the form and hit the
    // calls of the next test. It is cleared before the base class takes its own things down, so
    // that those calls succeed as well.
    void TearDown() override {
        failure_injection::clear();
        FormTest::TearDown();
    }
    QString status() const { return form->statusBar()->findChild<StatusLine*>()->message(); }
    // Looks through the first menu of the bar and compares the whole text, with the & that marks
    // the access key, because QAction::text() keeps it. A caller has to spell "П&еречитать", not
    // "Перечитать".
    QAction* fileItem(const char* text) {
        QMenu* file = form->menuBar()->actions().front()->menu();
        for (QAction* action : file->actions()) {
            if (action->text() == QString::fromUtf8(text)) return action;
        }
        return nullptr;
    }
    // The column comes first here, as in the grid's own Cells(col, row), while
    // QAbstractItemModel::index() takes the row first. Both orders are used side by side in these
    // tests.
    QString cell(int col, int row) const { return shown(form->pTable, col, row); }
    // Handles the events waiting in the queue, so that work an edit has put off until later is
    // done before the next step looks at the result.
    void settle() { QCoreApplication::processEvents(); }
    void save() { form->pBtnSave->click(); }
};

}  // namespace

// The sample has seven vehicles and the last names an owner that does not exist, so six are
// written and one stays out. Messages count rows from 1: the "строка 7" of the text is grid row 6.
TEST_F(KeepingTest, SaveThatLeftRowsOutNamesTheFirstAndWhy) {
    openShown();
    answerReview([this] { save(); }, saveWithoutThem);
    EXPECT_EQ(status().toStdString(),
              "Сохранено в transports.txt записей: 6. Не сохранено строк: 1; первая — строка 7 "
              "(«О987НЕ 18»): поле «Номер владельца»: нет владельца с таким номером.");
    // The row left out is not in the file: still unsaved.
    EXPECT_TRUE(form->session().modified());
}

// One edit goes through three saves: refused for lack of permission, failed for lack of space,
// then done. After both failures the file must hold its old bytes, and the last save shows that
// the edit outlived them.
TEST_F(KeepingTest, FailedSaveSaysWhyAndKeepsTheEditsUnsaved) {
    openShown();
    form->session().choose(kCategories);
    const std::string before = readFile("categories.txt");
    ASSERT_TRUE(type(1, 0, "Мотоциклы"));
    ::chmod("categories.txt", 0444);
    save();
    EXPECT_EQ(status().toStdString(),
              "Не сохранено, файл categories.txt остался прежним: не удалось записать "
              "«categories.txt»: нет прав доступа.");
    EXPECT_TRUE(form->session().modified());
    EXPECT_EQ(readFile("categories.txt"), before);

    ::chmod("categories.txt", 0644);
    // The write permission has to be back before this failure is armed. Otherwise the save would
    // stop at the permission again and never reach the write that reports the full disk.
    failure_injection::fail("write", ENOSPC);
    save();
    EXPECT_TRUE(status().endsWith("нет места на диске.")) << status().toStdString();
    EXPECT_EQ(readFile("categories.txt"), before);
    failure_injection::clear();
    save();
    EXPECT_TRUE(status().startsWith("Сохранено в categories.txt записей: 4."));
    EXPECT_FALSE(form->session().modified());
}

TEST_F(KeepingTest, LoadThatEndedEarlySaysWhereAndThatTheBackupKeepsTheRest) {
    copySamples();
    // One changed byte: the letter "З" in place of owner 3's number.
    std::string owners = readFile("owners.txt");
    // The search finds the line break before the record, so third + 1 is the digit itself. The
    // letter takes one byte in the file's encoding too, so the file keeps its size and the 300
    // unread bytes in the message count the record from a known place.
    const std::size_t third = owners.find("\n3 ");
    ASSERT_NE(third, std::string::npos);
    owners[third + 1] = ansiText("З").str()[0];
    writeFile("owners.txt", owners);
    openForm();
    form->session().choose(kOwners);
    // Owners 1 and 2 come before the damaged record and are kept, which gives the count of 2.
    // Reading does not skip ahead to the next record that would parse, so everything from owner 3
    // on counts as unread.
    EXPECT_EQ(status().toStdString(),
              "«Владельцы»: прочитано записей: 2. Чтение owners.txt остановилось на строке 17: "
              "запись там не читается, 300 байт файла не прочитано. Следующее сохранение "
              "оставит весь прежний файл в папке backup.");
    // The file is removed while the form is open but before its table is chosen. A table is read
    // when it is chosen, so the missing file is noticed here, and it is reported as an empty table
    // rather than as an error.
    std::remove("fuels.txt");
    form->session().choose(kFuels);
    EXPECT_EQ(status().toStdString(),
              "Файла fuels.txt нет: таблица «Топлива» пуста, сохранение создаст файл.");
}

// The item that saves over a changed file follows the conflict: disabled before a save has been
// refused, enabled by the refusal, disabled again once the file has been written over.
TEST_F(KeepingTest, FileChangedSinceTheLoadIsNotWrittenOverUnlessAskedTo) {
    openShown();
    form->session().choose(kCategories);
    ASSERT_TRUE(type(1, 0, "Мотоциклы"));
    settle();
    // Another program appends a record after the load.
    const std::string theirs = readFile("categories.txt") + "E\n<br/>\nПрицепы\n<br/>\n";
    writeFile("categories.txt", theirs);
    ASSERT_FALSE(fileItem("Сохранить &поверх")->isEnabled());
    save();
    EXPECT_TRUE(status().startsWith("Не сохранено: categories.txt изменён другой программой"))
        << status().toStdString();
    EXPECT_EQ(readFile("categories.txt"), theirs);
    EXPECT_TRUE(form->session().modified());

    // Reading it again shows theirs; the edit is one Ctrl+Z away.
    fileItem("П&еречитать")->trigger();
    // Four records were loaded and the other program's "E" is the fifth, hence row 4. Rereading
    // puts the file's text in place of the typed one but is itself a step on the undo stack, so
    // the edit is not lost.
    EXPECT_EQ(cell(0, 4), "E");
    EXPECT_EQ(cell(1, 0), "Мотоциклы и мотороллеры");
    form->undoStack->undo();
    EXPECT_EQ(cell(1, 0), "Мотоциклы");
    // The undo brings back the whole earlier table, not just the one cell: four records and the
    // empty input row make 5, and "E" is gone from the grid.
    EXPECT_EQ(form->pTable->grid().RowCount(), 5);
    EXPECT_TRUE(form->session().modified());

    // Saving over it is the explicit choice.
    save();
    // The save just before was refused again. Undoing the reread also takes back the knowledge of
    // the other program's version, so a plain save still may not write over it.
    ASSERT_TRUE(fileItem("Сохранить &поверх")->isEnabled());
    fileItem("Сохранить &поверх")->trigger();
    // It first lists what it would undo (the record the other program added) and asks.
    answer(*form, "Сохранить &поверх");
    EXPECT_TRUE(status().startsWith("Сохранено в categories.txt записей: 4."));
    EXPECT_EQ(readFile("categories.txt").find("E\n<br/>"), std::string::npos);
    EXPECT_FALSE(fileItem("Сохранить &поверх")->isEnabled());
    // And the next save compares with what this one wrote.
    ASSERT_TRUE(type(1, 1, "Легковые"));
    // Had the comparison still been made with the version first loaded, this save would meet the
    // form's own output, take it for another program's change and be refused.
    save();
    EXPECT_TRUE(status().startsWith("Сохранено"));
}

// The paste starts at row 3 and runs past the input row: "X" replaces "D", "Y" takes row 4 and "Z"
// takes row 5. Six records and a new input row make 7, and the line break after "Z" adds no
// further row. One undo takes back the three rows together.
TEST_F(KeepingTest, UndoAndRedoOfAPasteThatAddedRows) {
    openShown();
    form->session().choose(kCategories);
    settle();
    form->pTable->setCurrentIndex(form->pTable->model()->index(3, 0));
    QApplication::clipboard()->setText("X\tИкс\nY\tИгрек\nZ\tЗет\n");
    press(Qt::Key_V, Qt::ControlModifier);
    settle();
    ASSERT_EQ(cell(0, 5), "Z");
    ASSERT_EQ(form->pTable->grid().RowCount(), 7);  // with a new input row
    form->undoStack->undo();
    EXPECT_EQ(cell(0, 3), "D");
    EXPECT_EQ(form->pTable->grid().RowCount(), 5);
    // The edited state is measured against what was last loaded or saved: undoing back to that
    // point makes the table unmodified, and redoing makes it modified again.
    EXPECT_FALSE(form->session().modified());
    form->undoStack->redo();
    EXPECT_EQ(cell(1, 4), "Игрек");
    EXPECT_EQ(form->pTable->grid().RowCount(), 7);
    EXPECT_TRUE(form->session().modified());
}

// Four different edits are made and then undone in reverse. The keys in column 0 show the rows
// moving: A, B, C, D becomes A, empty, C, D when B is cleared, then A, empty, empty, C, D with the
// new row, then A, empty, empty, D when C is removed.
TEST_F(KeepingTest, EveryKindOfEditIsUndoneOneActionAtATime) {
    openShown();
    form->session().choose(kCategories);
    settle();
    ASSERT_TRUE(type(1, 0, "Первое"));
    settle();
    form->pTable->setCurrentIndex(form->pTable->model()->index(1, 0));
    press(Qt::Key_Delete);  // clears the current cell
    settle();
    // The current row is 1, and the new row comes below it as row 2. That moves "C" to row 3,
    // which is why row 3 is made current for the removal.
    form->pTable->insertRowAtCurrent();
    settle();
    form->pTable->setCurrentIndex(form->pTable->model()->index(3, 0));
    // The answer is prepared before the key is pressed, because the question comes up while the
    // key press is being handled and the test gets control back after it is answered.
    answerQuestion(kKeyYes);                     // models name C
    press(Qt::Key_Delete, Qt::ControlModifier);  // removes the row
    settle();
    ASSERT_EQ(cell(0, 1), "");
    ASSERT_EQ(cell(0, 2), "");
    ASSERT_EQ(cell(0, 3), "D");

    form->undoStack->undo();  // the row comes back
    EXPECT_EQ(cell(0, 3), "C");
    form->undoStack->undo();  // the inserted row goes
    EXPECT_EQ(cell(0, 2), "C");
    form->undoStack->undo();  // the cleared cell is filled
    EXPECT_EQ(cell(0, 1), "B");
    form->undoStack->undo();  // the typed text
    EXPECT_EQ(cell(1, 0), "Мотоциклы и мотороллеры");
    EXPECT_FALSE(form->session().modified());
}

// Switching tables is an undo step of its own that carries the edits it discarded. The first
// Ctrl+Z therefore returns to the vehicles with "5" still typed, the second turns "5" back into
// "9", and two redos retype it and switch again.
TEST_F(KeepingTest, TableSwitchIsUndoneWithTheEditsItDiscarded) {
    openShown();
    ASSERT_TRUE(type(3, 6, "5"));
    settle();
    choose(kCategories);
    EXPECT_TRUE(status().endsWith("Несохранённые правки прежней таблицы вернёт Ctrl+Z."));
    EXPECT_FALSE(form->session().modified());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->cmbSelect->ItemIndex(), kVehicles);
    // The headings are drawn by a grid of their own, so the undo has to restore them along with
    // the cells. Four is the number of the vehicles' columns.
    EXPECT_EQ(form->pHead->grid().ColCount(), 4);
    EXPECT_EQ(cell(3, 6), "5");
    EXPECT_TRUE(form->session().modified());
    press(Qt::Key_Z, Qt::ControlModifier);  // the typed owner too
    EXPECT_EQ(cell(3, 6), "9");
    EXPECT_FALSE(form->session().modified());
    press(Qt::Key_Y, Qt::ControlModifier);
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form->cmbSelect->ItemIndex(), kCategories);
    EXPECT_EQ(cell(0, 0), "A");
}

// Two tables hold unsaved edits at close: the vehicles, reachable through undo alone, and the
// owners, also left by a switch. The categories on screen were never edited, so no recovery file
// is made for them.
TEST_F(KeepingTest, UnsavedEditsAreKeptAtCloseAndOfferedAtTheNextStart) {
    openShown();
    ::chmod("transports.txt", 0640);
    ASSERT_TRUE(type(3, 6, "5"));
    settle();
    // Discarded by a switch, still held by undo: kept too.
    choose(kOwners);
    ASSERT_TRUE(type(1, 0, "Иванов"));
    settle();
    choose(kCategories);
    form->close();
    // The first form is destroyed before another is opened, so the new one can learn of the edits
    // from the recovery files alone, as after a real restart.
    form.reset();
    ASSERT_TRUE(exists(recoveryPathOf("transports.txt")));
    ASSERT_TRUE(exists(recoveryPathOf("owners.txt")));
    EXPECT_FALSE(exists(recoveryPathOf("categories.txt")));
    struct stat kept {};
    ASSERT_EQ(::stat(recoveryPathOf("transports.txt").c_str(), &kept), 0);
    // The table's file was given mode 0640 above, so 0600 shows that the recovery file does not
    // take over its permissions: unsaved data can be read by its owner and nobody else.
    EXPECT_EQ(kept.st_mode & 0777, 0600u);

    openForm();
    EXPECT_TRUE(
        status().endsWith("Остались несохранённые правки прошлого сеанса: «Владельцы», "
                          "«Транспортные средства» — Файл › Восстановить несохранённое."))
        << status().toStdString();
    form->keeping().restoreUnsaved(kVehicles);
    EXPECT_EQ(form->cmbSelect->ItemIndex(), kVehicles);
    EXPECT_EQ(cell(3, 6), "5");
    EXPECT_TRUE(form->session().modified());
    // Restoring is put on the undo stack on top of the table as the file holds it. Undo shows the
    // file's "9", and redo brings back the kept "5" for the save that follows.
    form->undoStack->undo();
    EXPECT_EQ(cell(3, 6), "9");
    form->undoStack->redo();
    save();
    EXPECT_EQ(cell(3, 6), "5");
    // A save removes the recovery file of the table it wrote. The owners' edits have been neither
    // restored nor saved, so their file has to stay for a later start.
    EXPECT_FALSE(exists(recoveryPathOf("transports.txt")));
    EXPECT_TRUE(exists(recoveryPathOf("owners.txt")));
}

TEST_F(KeepingTest, CloseThatCannotKeepTheEditsStaysOpenOnceAndSaysWhy) {
    openShown();
    ASSERT_TRUE(type(3, 6, "5"));
    settle();
    // The failure stays armed through both calls of close(). The second one succeeds because the
    // user has been told once, not because the edits could be kept after all.
    failure_injection::fail("mkostemp", EROFS);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(status().toStdString(),
              "Несохранённые правки не удалось сберечь: «Транспортные средства»: не удалось "
              "создать временный файл в «.»: файловая система только для чтения. Закройте окно "
              "ещё раз, чтобы выйти без них.");
    EXPECT_TRUE(form->close());  // the second time is the user's choice
}

// Each case types a text that the grid accepts but a save would change, or a key that cannot be
// referred to. Rows in the messages count from 1: "Веста" typed into row 1 repeats the key of row
// 0, called "строке 1".
TEST_F(KeepingTest, WarningsMarkWhatASaveWouldWriteDifferently) {
    struct Case {
        int table;
        int col;
        int row;
        const char* text;
        const char* warning;
    };
    const Case cases[] = {
        {kFuels, 1, 0, "141 800 000",
         "Внимание: «141 800 000» в поле «Энергия сгорания, (Дж/кг)» не читается как число, "
         "будет сохранено 0."},
        {kOwners, 4, 0, "да",
         "Внимание: в поле «Это физ. лицо» «да» вместо 1 или 0, будет сохранено 0 (нет)."},
        {kInspections, 2, 1, "7",
         "Внимание: в поле «Допуск к эксплуатации» «7» вместо 1 или 0, будет сохранено 0 (нет)."},
        {kModels, 0, 1, "Веста",
         "Внимание: ключ «Веста» уже есть в строке 1: на эту запись нельзя будет сослаться."},
    };
    openShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        form->session().choose(c.table);
        ASSERT_TRUE(type(c.col, c.row, QString::fromUtf8(c.text)));
        settle();
        const QModelIndex blamed = form->pTable->model()->index(c.row, c.col);
        EXPECT_EQ(blamed.data(Qt::ToolTipRole).toString(), QString::fromUtf8(c.warning));
        // The cell to blame is tinted more strongly than the rest of its row.
        const QModelIndex other = form->pTable->model()->index(c.row, c.col == 0 ? 1 : 0);
        // The comparison cell is column 0, or column 1 when the key itself is to blame, so it is
        // never the blamed cell. It must have a tint too: a warning colours the row and stands out
        // in one cell.
        EXPECT_NE(blamed.data(Qt::BackgroundRole), other.data(Qt::BackgroundRole));
        EXPECT_TRUE(other.data(Qt::BackgroundRole).isValid());
    }
}

// A repeated key is a matter between two rows, so an edit in one has to renew the warning of the
// other. Row 3 repeats "Гранта" of row 1, loses the warning when row 1 is renamed, and gets it
// again, now as row 4, from a new row on top.
TEST_F(KeepingTest, RepeatedKeyWarningFollowsTheEarlierRowsKey) {
    openShown();
    form->session().choose(kModels);
    const auto warning = [&](int row) {
        return form->pTable->model()->index(row, 0).data(Qt::ToolTipRole).toString();
    };
    ASSERT_TRUE(type(0, 3, "Гранта"));
    settle();
    EXPECT_TRUE(warning(3).contains("уже есть в строке 2"));
    ASSERT_TRUE(type(0, 1, "Гранта 2"));  // the earlier row gives the name up
    settle();
    EXPECT_EQ(warning(3), "");
    form->pTable->grid().insertRows(0, 1);  // rows move: the later one is found again
    ASSERT_TRUE(type(0, 0, "Гранта"));
    settle();
    EXPECT_EQ(warning(4), "");  // the new row at the top is left out: it takes no key
    // These four cells complete the new row, with a category and a fuel that exist. From then on
    // it would be saved, so it holds the key "Гранта" and the later row 4 is the one that repeats
    // it.
    ASSERT_TRUE(type(1, 0, "Лада"));
    ASSERT_TRUE(type(2, 0, "АвтоВАЗ"));
    ASSERT_TRUE(type(3, 0, "B"));
    ASSERT_TRUE(type(4, 0, "АИ-92"));
    settle();
    EXPECT_TRUE(warning(4).contains("уже есть в строке 1")) << warning(4).toStdString();
}

TEST_F(KeepingTest, TheCurrentRowsReasonShowsInTheStatusLine) {
    openShown();
    // Making the row current is enough to bring up the message; nothing is edited. The current
    // cell is in column 0 while the cell to blame is in column 3, so the reason belongs to the
    // whole row.
    form->pTable->setCurrentIndex(form->pTable->model()->index(6, 0));
    EXPECT_EQ(status().toStdString(),
              "Строка не будет сохранена: поле «Номер владельца»: нет владельца с таким номером.");
    const QModelIndex owner = form->pTable->model()->index(6, 3);
    EXPECT_EQ(owner.data(Qt::BackgroundRole), QVariant(QColor(0xFF, 0xB0, 0x80)));
}

TEST_F(KeepingTest, RefusedInputSaysWhatAndWhy) {
    openShown();
    form->session().choose(kCategories);
    const QModelIndex target = form->pTable->model()->index(0, 1);
    form->pTable->setCurrentIndex(target);
    form->pTable->edit(target);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The field is emptied first, so that "<" would be the first character of a word. The "b"
    // after it does not wipe the message about the refused character.
    editor->clear();
    QTest::keyClicks(editor, "<b");
    EXPECT_EQ(status().toStdString(), "Не принято: слово не может начинаться с «<».");
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("中"));
    QApplication::sendEvent(editor, &chinese);
    EXPECT_EQ(status().toStdString(), "Не принято: в кодировке Windows-1251 нет символов «中».");
    // Closes the cell's editor. While it is open, Ctrl+V would go to the line edit and paste into
    // its text rather than into the table's cells.
    form->pTable->commitEdit();

    // A paste keeps what the file can hold and says what it left out.
    form->pTable->setCurrentIndex(form->pTable->model()->index(1, 1));
    QApplication::clipboard()->setText(QString::fromUtf8("Легковые 🚗 авто\n<x\n"));
    press(Qt::Key_V, Qt::ControlModifier);
    // The symbol is dropped and the spaces on either side of it stay, hence two in a row. The
    // second line, "<x", is refused as a whole, so row 2 keeps its text; one cell was altered and
    // one left out, and the message counts them apart.
    EXPECT_EQ(cell(1, 1), "Легковые  авто");
    EXPECT_EQ(cell(1, 2), "Грузовые автомобили");
    EXPECT_EQ(status().toStdString(),
              "Вставлено без символов «🚗», которых нет в кодировке Windows-1251 (ячеек: 1). "
              "Не вставлено ячеек: 1 — первая «<x»: слово не может начинаться с «<».");
}

// Owner 3 is named by two vehicles and owner 1 by one. Removal is asked about beforehand and then
// reported, while a changed key is reported right after the edit, before any save.
TEST_F(KeepingTest, DeletingARowOthersReferToSaysHowManyDo) {
    openShown();
    form->session().choose(kOwners);
    settle();
    form->pTable->setCurrentIndex(form->pTable->model()->index(2, 0));  // owner 3
    answerQuestion(kKeyYes);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(status().toStdString(),
              "Удалены строки: на «3» ссылаются записи других таблиц: «Транспортные средства» — "
              "2. После сохранения эти ссылки никуда не будут вести (Ctrl+Z вернёт).");
    // Changing a key says so too.
    ASSERT_TRUE(type(0, 0, "11"));
    settle();
    EXPECT_TRUE(
        status().startsWith("Изменён ключ: на «1» ссылаются записи других таблиц: "
                            "«Транспортные средства» — 1."))
        << status().toStdString();
}

TEST_F(KeepingTest, EditingALongCellKeepsItWhole) {
    openShown();
    form->session().choose(kCategories);
    const std::string longText(40000, '\xC0');  // longer than a line edit takes by default
    // Set directly in the grid as bytes, one per character, so the cell holds the full 40000
    // before the editor opens. A QLineEdit cuts text at 32767 characters unless its limit is
    // raised, and committing would then lose the rest.
    form->pTable->grid().setCells(1, 0, longText);
    const QModelIndex target = form->pTable->model()->index(0, 1);
    form->pTable->setCurrentIndex(target);
    form->pTable->edit(target);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Moves the cursor to the end and drops the selection. With the text still selected, insert()
    // would replace it by "!" instead of adding to it.
    editor->end(false);
    editor->insert("!");
    form->pTable->commitEdit();
    EXPECT_EQ(form->pTable->grid().Cells(1, 0).str(), longText + "!");
}

// The reports are made from an outcome alone, without a form or files, so results that are hard to
// bring about on a disk can be checked by filling in the structure.
TEST(StatusReportTest, RefusedSavesSayWhy) {
    const TableChoice& owners = tableChoice(kOwners);
    const TStringGrid grid = gridFor<OwnerTable>();
    const std::pair<SaveOutcome::Status, const char*> cases[] = {
        {SaveOutcome::Status::Locked,
         "Не сохранено: папку сейчас сохраняет другая программа. Попробуйте ещё раз."},
        {SaveOutcome::Status::NotRegularFile,
         "Не сохранено: owners.txt — не обычный файл (папка, канал или устройство), он не "
         "заменяется."},
    };
    for (const auto& [status, text] : cases) {
        SaveOutcome outcome;
        outcome.status = status;
        EXPECT_EQ(saveReport(owners, grid, outcome).toStdString(), text);
    }
    SaveOutcome noted;
    noted.rowsWritten = 3;
    // The note does not turn the save into a failure: the text still begins with the three records
    // written. The failed call's name picks the wording, "mkdir" giving "не удалось создать
    // папку", and the error number gives the reason after it.
    noted.notes.push_back({ReplacementNote::Kind::BackupNotMade, {"mkdir", EROFS, "backup"}});
    EXPECT_EQ(saveReport(owners, grid, noted).toStdString(),
              "Сохранено в owners.txt записей: 3. Резервная копия прежней версии не сделана (не "
              "удалось создать папку «backup»: файловая система только для чтения).");
    LoadOutcome directory;
    directory.status = LoadOutcome::Status::NotRegularFile;
    EXPECT_EQ(loadReport(owners, directory).toStdString(),
              "owners.txt — не обычный файл (папка, канал или устройство): таблица «Владельцы» "
              "не прочитана, и сохранение его не заменит.");
}

TEST(StatusReportTest, CommonErrorsAreSaidInRussian) {
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "нет места на диске"},
        {EROFS, "файловая система только для чтения"},
        {EFBIG, "файл больше допустимого размера"},
        {EDQUOT, "превышена дисковая квота"},
        {EISDIR, "это папка"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(errnoText(error), QString::fromUtf8(text));
    // The message is put together from three parts: "rename" becomes "не удалось заменить", the
    // path is quoted, and EACCES supplies the reason after the colon.
    EXPECT_EQ(systemErrorText({"rename", EACCES, "owners.txt"}),
              "не удалось заменить «owners.txt»: нет прав доступа");
}
