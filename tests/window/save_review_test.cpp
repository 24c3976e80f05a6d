// The save review: a save asks before it leaves out a row the clerk can see or writes a cell
// otherwise than shown; rows left out stay unsaved; rows written show what the file holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include "FormFixture.h"
#include "app/window/parts/StatusLine.h"
#include "storage/RecoveryFile.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

// Saves tables that hold rows or cells the file cannot take as shown, and checks what the review
// lists, what each answer writes and what then counts as unsaved. A test passes an answer to
// saveAnswering, which hands it the open review and returns the review's line of counts, empty
// when no question was asked. The samples bring their own case: the seventh vehicle names an owner
// who does not exist. What is unsaved is followed further through undo, table switches and a
// restart.
constexpr int kCategories = 0;
constexpr int kFuels = 1;
constexpr int kInspections = 3;
constexpr int kOwners = 4;
// These are positions in the list of tables, as choose and restoreUnsaved take them, so they have
// to follow its order.
constexpr int kVehicles = 5;

class SaveReviewTest : public FormTest {
  protected:
    QString status() const { return form->statusBar()->findChild<StatusLine*>()->message(); }
    QString cell(int col, int row) const { return shown(form->pTable, col, row); }
    // The table files are not UTF-8, so the text is converted to their encoding before its bytes
    // are searched for.
    bool holds(const std::string& file, const char* utf8) const {
        return readFile(file).find(ansiText(utf8).str()) != std::string::npos;
    }
    // The lines of an open review, each as its columns joined with " | ".
    static std::vector<std::string> lines(const SaveReviewDialog& review) {
        std::vector<std::string> result;
        // Read through the list's model, so lines scrolled out of sight are included.
        const QAbstractItemModel* model = review.list().model();
        for (int line = 0; line < model->rowCount(); ++line) {
            QStringList columns;
            for (int col = 0; col < model->columnCount(); ++col) {
                columns.push_back(model->index(line, col).data().toString());
            }
            result.push_back(columns.join(" | ").toStdString());
        }
        return result;
    }
};

}  // namespace

TEST_F(SaveReviewTest, SaveWithNoEditAsksAboutTheRowItWouldDropAndCancelWritesNothing) {
    openShown();
    const std::string before = readFile("transports.txt");
    std::vector<std::string> listed;
    const QString counts = saveAnswering([&](SaveReviewDialog& review) {
        listed = lines(review);
        // Cancel is the default button, so an Enter pressed without reading does not drop the row.
        EXPECT_TRUE(review.cancelButton().isDefault());
        cancel(review);
    });
    EXPECT_EQ(counts.toStdString(),
              "Не будут сохранены строк: 1; будут сохранены иначе, чем показаны: 0.");
    EXPECT_EQ(listed, std::vector<std::string>{
                          "7 | О987НЕ 18 | Номер владельца «9» | не сохранится: поле «Номер "
                          "владельца»: нет владельца с таким номером"});
    EXPECT_EQ(readFile("transports.txt"), before);
    EXPECT_EQ(status().toStdString(), "Не сохранено: ничего не записано.");
    // The faulty row came from the file and is still in it, so nothing is unsaved after a cancel.
    EXPECT_FALSE(form->session().modified());
}

TEST_F(SaveReviewTest, SaveWithoutThemWritesTheRestAndTheRowStaysUnsavedUntilClosedAndOffered) {
    openShown();
    saveAnswering(saveWithoutThem);
    // Seven vehicles less the one left out.
    EXPECT_TRUE(status().startsWith("Сохранено в transports.txt записей: 6."));
    EXPECT_FALSE(holds("transports.txt", "О987НЕ 18"));
    EXPECT_EQ(cell(TransportTable::Plate, 6), "О987НЕ 18");
    // The grid still shows a row that the file no longer holds, so the save did not clear the
    // unsaved state.
    EXPECT_TRUE(form->session().modified());
    EXPECT_TRUE(form->isWindowModified());

    // A table switch keeps it for undo.
    choose(kCategories);
    EXPECT_TRUE(status().endsWith("Несохранённые правки прежней таблицы вернёт Ctrl+Z."));
    // Undo reaches back over the table switch: it brings the vehicles back, with the row that was
    // left out.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(TransportTable::Plate, 6), "О987НЕ 18");
    EXPECT_TRUE(form->session().modified());

    // Closing keeps it in the recovery file, and the next start offers it.
    form->close();
    // The first window has to be gone before openForm, so that the second one starts as a new
    // session and finds the recovery file.
    form.reset();
    ASSERT_TRUE(exists(recoveryPathOf("transports.txt")));
    openForm();
    EXPECT_TRUE(
        status().endsWith("Остались несохранённые правки прошлого сеанса: «Транспортные "
                          "средства» — Файл › Восстановить несохранённое."))
        << status().toStdString();
    form->keeping().restoreUnsaved(kVehicles);
    EXPECT_EQ(cell(TransportTable::Plate, 6), "О987НЕ 18");
    // The six saved records, the recovered one and the input row.
    EXPECT_EQ(form->pTable->grid().RowCount(), 8);
}

TEST_F(SaveReviewTest, RowLeftOutIsUnsavedUntilItIsSavedOrDeleted) {
    openShown();
    saveAnswering(saveWithoutThem);
    ASSERT_TRUE(form->session().modified());
    // Deleted, the grid is what the file holds; undone, the row is unsaved again.
    form->pTable->goToRow(6);
    // Ctrl+Delete works on the current row, hence the move to row 6 first.
    press(Qt::Key_Delete, Qt::ControlModifier);
    // An edit can also end the unsaved state: what counts is whether the grid differs from the
    // file, not whether something was changed since the save.
    EXPECT_FALSE(form->session().modified());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(TransportTable::Plate, 6), "О987НЕ 18");
    EXPECT_TRUE(form->session().modified());

    // Mended, it is saved with no question, and then nothing is unsaved.
    ASSERT_TRUE(type(TransportTable::OwnerNumber, 6, "5"));
    QCoreApplication::processEvents();
    // An empty result means no review opened. Had one opened, cancel would have kept the file
    // unwritten and the checks below would fail.
    EXPECT_TRUE(saveAnswering(cancel).isEmpty());
    EXPECT_TRUE(status().startsWith("Сохранено в transports.txt записей: 7."));
    EXPECT_TRUE(holds("transports.txt", "О987НЕ 18"));
    EXPECT_FALSE(form->session().modified());
}

TEST_F(SaveReviewTest, CellWrittenOtherwiseThanShownIsAskedAboutThenShowsWhatTheFileHolds) {
    struct Case {
        int table;
        int col;
        const char* typed;
        const char* listed;
        const char* saved;  // what the cell shows after the save
    };
    // In each case the typed text is not one the file's field can hold, so 0 is written: the
    // number is typed with spaces between its digits, and the flag as a word.
    const Case cases[] = {
        {kFuels, FuelTable::Energy, "141 800 000",
         "1 | АИ-92 | Энергия сгорания, (Дж/кг) | «141 800 000» запишется как 0", "0"},
        {kOwners, OwnerTable::IsPerson, "да", "1 | 1 | Это физ. лицо | «да» запишется как 0 (нет)",
         "0"},
        {kInspections, InspectionTable::Admitted, "да",
         "1 | 100231 | Допуск к эксплуатации | «да» запишется как 0 (нет)", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case on fresh samples.
        form.reset();
        // Empties the current directory completely, so it has to be one made for the test. The
        // window is closed by now, so what it wrote on closing is removed too.
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            std::filesystem::remove_all(entry.path());
        }
        // Remembered settings would otherwise carry over from the case before into the next
        // window.
        WindowSettings().clear();
        openShown();
        choose(c.table);
        QCoreApplication::processEvents();
        // Kept for the undo check below, which expects this value and not the typed one.
        const QString before = cell(c.col, 0);
        ASSERT_TRUE(type(c.col, 0, QString::fromUtf8(c.typed)));
        QCoreApplication::processEvents();
        std::vector<std::string> listed;
        const QString counts = saveAnswering([&](SaveReviewDialog& review) {
            // The lines are copied before the answer is given, as the answer closes the review.
            listed = lines(review);
            saveWithoutThem(review);
        });
        EXPECT_EQ(counts.toStdString(),
                  "Не будут сохранены строк: 0; будут сохранены иначе, чем показаны: 1.");
        EXPECT_EQ(listed, std::vector<std::string>{c.listed});
        EXPECT_TRUE(status().startsWith("Сохранено")) << status().toStdString();
        EXPECT_EQ(cell(c.col, 0), QString::fromUtf8(c.saved));
        // Unlike a row left out, a cell written otherwise leaves nothing unsaved, because the grid
        // takes over the value in the file.
        EXPECT_FALSE(form->session().modified());

        // Showing what was written is no undo step of its own: one Ctrl+Z undoes the typing,
        // one Ctrl+Y leads back to the grid the file holds.
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(cell(c.col, 0), before);
        // The file holds the new value by now, so going back to the old one is an unsaved change.
        EXPECT_TRUE(form->session().modified());
        press(Qt::Key_Y, Qt::ControlModifier);
        // Redo gives the saved "0" and not the text that was typed, so the grid agrees with the
        // file again.
        EXPECT_EQ(cell(c.col, 0), QString::fromUtf8(c.saved));
        EXPECT_FALSE(form->session().modified());
    }
}

TEST_F(SaveReviewTest, EmptyRowsAreNotAskedAbout) {
    openShown();
    choose(kCategories);
    form->pBtnAdd->click();
    form->pBtnAdd->click();
    // Typed into and emptied again: as empty as one never typed into.
    ASSERT_TRUE(type(1, 5, "x"));
    ASSERT_TRUE(type(1, 5, ""));
    QCoreApplication::processEvents();
    // Empty rows are neither listed nor written: the count below stays at the 4 sample categories.
    EXPECT_TRUE(saveAnswering(cancel).isEmpty());
    EXPECT_TRUE(status().startsWith("Сохранено в categories.txt записей: 4."))
        << status().toStdString();
}

TEST_F(SaveReviewTest, ReviewIsAnsweredByKeyboardAlone) {
    openShown();
    const std::string before = readFile("transports.txt");
    // Enter on a line goes to its cell and saves nothing.
    saveAnswering([](SaveReviewDialog& review) {
        // The list has the focus as soon as the review opens, so the Enter goes to its current
        // line and not to a button.
        EXPECT_EQ(QApplication::focusWidget(), &review.list());
        press(Qt::Key_Return);
    });
    EXPECT_EQ(readFile("transports.txt"), before);
    EXPECT_EQ(QApplication::focusWidget(), form->pTable);
    // Grid rows count from zero: row 6 is the "7" of the review and of the status line.
    EXPECT_EQ(form->pTable->currentIndex().row(), 6);
    EXPECT_EQ(form->pTable->currentIndex().column(), TransportTable::OwnerNumber);
    EXPECT_TRUE(status().startsWith("Не сохранено. Строка 7 («О987НЕ 18»): не сохранится"))
        << status().toStdString();

    // Escape writes nothing.
    saveAnswering([](SaveReviewDialog&) { press(Qt::Key_Escape); });
    EXPECT_EQ(readFile("transports.txt"), before);
    EXPECT_EQ(status().toStdString(), "Не сохранено: ничего не записано.");

    // Tab goes to the buttons; Space on «Сохранить без них» writes the rest.
    saveAnswering([](SaveReviewDialog& review) {
        // At most three Tabs, so the loop ends even if the button cannot be reached; the assertion
        // after it then reports that.
        for (int tab = 0; tab < 3 && QApplication::focusWidget() != &review.saveButton(); ++tab) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), &review.saveButton());
        press(Qt::Key_Space);
    });
    EXPECT_TRUE(status().startsWith("Сохранено в transports.txt записей: 6."));
    EXPECT_TRUE(form->session().modified());
}

TEST_F(SaveReviewTest, ClickOnALineGoesToItsCell) {
    openShown();
    saveAnswering([](SaveReviewDialog& review) {
        QTableView& list = review.list();
        // visualRect gives viewport coordinates, so the click is sent to the viewport and not to
        // the list itself.
        const QRect line = list.visualRect(list.model()->index(0, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, line.center());
    });
    EXPECT_EQ(form->pTable->currentIndex().row(), 6);
    EXPECT_EQ(form->pTable->currentIndex().column(), TransportTable::OwnerNumber);
}

TEST_F(SaveReviewTest, LargeTableListsOnlyTheRowsConcerned) {
    writeManyCategories(1000000);
    openForm();
    choose(kCategories);
    // Row 765432 lies deep in a table of a million, so the review has to find it among rows that
    // have no fault.
    ASSERT_TRUE(type(0, 765432, ""));  // no identifier: left out
    std::vector<std::string> listed;
    answerReview([this] { form->pBtnSave->click(); },
                 [&](SaveReviewDialog& review) { listed = lines(review); });
    // A single line, numbered from one. Its second column is empty because it shows the
    // identifier, the very cell that was cleared.
    EXPECT_EQ(listed, std::vector<std::string>{
                          "765433 |  | Идентификатор | не сохранится: не заполнено поле "
                          "«Идентификатор»"});
}
