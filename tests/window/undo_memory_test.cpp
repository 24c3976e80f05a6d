// Undo of a table switch keeps the edits over the file, not the grid: what comes back, when
// the file changed meanwhile, and the history's bound of memory.
#include <gtest/gtest.h>

#include <QStatusBar>

#include "FormFixture.h"
#include "app/window/UndoBound.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/UndoCommands.h"
#include "storage/RecoveryFile.h"

namespace {

constexpr int kCategories = 0;
constexpr int kFuels = 1;
constexpr int kVehicles = 5;

class UndoMemoryTest : public FormTest {
  protected:
    QString status() const { return form->statusBar()->findChild<StatusLine*>()->message(); }
    QString cell(int col, int row) const { return shown(form->pTable, col, row); }
    void settle() { QCoreApplication::processEvents(); }
    GridCells cells() const { return GridCells::of(form->pTable->grid()); }
    // The step on top of the history, as a table shown.
    const TableShownCommand* lastShown() const {
        const int index = form->undoStack->index();
        return index > 0
                   ? dynamic_cast<const TableShownCommand*>(form->undoStack->command(index - 1))
                   : nullptr;
    }
    // A typed cell, an inserted row typed into and a deleted row in the categories.
    void editCategories() {
        form->session().choose(kCategories);
        settle();
        ASSERT_TRUE(type(1, 0, "Первое"));
        settle();
        // Straight on the grid, as the row commands change it, without their questions.
        form->pTable->grid().insertRows(1, 1);
        settle();
        ASSERT_TRUE(type(0, 1, "N"));
        settle();
        form->pTable->grid().deleteRows(3, 3);  // C
        settle();
        ASSERT_EQ(cell(0, 3), "D");
    }
};

void expectSame(const GridCells& got, const GridCells& want) {
    EXPECT_EQ(got.cols, want.cols);
    ASSERT_EQ(got.rows, want.rows);
    for (int row = 0; row < want.rows; ++row) {
        for (int col = 0; col < want.cols; ++col) {
            EXPECT_EQ(got.at(col, row).str(), want.at(col, row).str()) << col << "," << row;
        }
    }
}

}  // namespace

TEST_F(UndoMemoryTest, SwitchKeepsTheEditsAndBringsTypedInsertedAndDeletedRowsBackExactly) {
    openShown();
    editCategories();
    const GridCells edited = cells();
    choose(kFuels);
    ASSERT_NE(lastShown(), nullptr);
    EXPECT_FALSE(lastShown()->before().copy.has_value());
    // Only the rows edited are held: the typed one and the inserted one.
    EXPECT_EQ(lastShown()->before().edits.texts.size(), 2u * edited.cols);

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->cmbSelect->ItemIndex(), kCategories);
    expectSame(cells(), edited);
    EXPECT_TRUE(form->session().modified());
    EXPECT_TRUE(status().contains(QString::fromUtf8("снова как была"))) << status().toStdString();

    // The edits are undone one by one over the file read again, back to it unmodified.
    for (int i = 0; i < 4; ++i) form->undoStack->undo();
    EXPECT_EQ(cell(1, 0), "Мотоциклы и мотороллеры");
    EXPECT_EQ(cell(0, 2), "C");
    EXPECT_FALSE(form->session().modified());
    // And redone to the table switched to.
    for (int i = 0; i < 5; ++i) form->undoStack->redo();
    EXPECT_EQ(form->cmbSelect->ItemIndex(), kFuels);
    press(Qt::Key_Z, Qt::ControlModifier);
    expectSame(cells(), edited);
}

TEST_F(UndoMemoryTest, SwitchAfterASaveThatLeftRowsOutBringsTheGridBackExactly) {
    openShown();
    // The vehicles' row 7 names no owner: left out, unsaved; the input row stays blank.
    answerReview([this] { form->pBtnSave->click(); }, saveWithoutThem);
    ASSERT_TRUE(type(3, 0, "2"));
    settle();
    const GridCells edited = cells();
    choose(kCategories);
    EXPECT_FALSE(lastShown()->before().copy.has_value());
    press(Qt::Key_Z, Qt::ControlModifier);
    expectSame(cells(), edited);
    EXPECT_TRUE(status().contains(QString::fromUtf8("снова как была"))) << status().toStdString();
}

TEST_F(UndoMemoryTest, FileChangedAfterTheSwitchIsSaidAndTheEditsStay) {
    openShown();
    form->session().choose(kCategories);
    settle();
    ASSERT_TRUE(type(1, 0, "Первое"));
    settle();
    choose(kFuels);
    writeText("categories.txt", "A\n<br/>\nДругое\n<br/>\nZ\n<br/>\nНовое\n<br/>\n");
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->cmbSelect->ItemIndex(), kCategories);
    EXPECT_TRUE(status().contains(QString::fromUtf8("не может вернуть её в точности")))
        << status().toStdString();
    EXPECT_EQ(cell(1, 0), "Первое");
    EXPECT_TRUE(form->session().modified());
}

TEST_F(UndoMemoryTest, FileChangedBeforeTheSwitchKeepsACopyAndSaysSo) {
    openShown();
    editCategories();
    const GridCells edited = cells();
    writeText("categories.txt", "A\n<br/>\nДругое\n<br/>\n");
    choose(kFuels);
    ASSERT_NE(lastShown(), nullptr);
    EXPECT_TRUE(lastShown()->before().copy.has_value());
    press(Qt::Key_Z, Qt::ControlModifier);
    expectSame(cells(), edited);
    EXPECT_TRUE(status().contains(QString::fromUtf8("возвращена из копии")))
        << status().toStdString();
}

TEST_F(UndoMemoryTest, StepsPastTheBoundGoToTheRecoveryFileAndAreOfferedAtTheNextStart) {
    openShown();
    ASSERT_TRUE(type(3, 6, "5"));
    settle();
    choose(kCategories);
    ASSERT_TRUE(type(1, 0, "Первое"));
    settle();
    form->undoBound().setBytes(1);  // everything but the newest step falls off
    EXPECT_TRUE(exists(recoveryPathOf("transports.txt")));
    EXPECT_TRUE(status().contains(QString::fromUtf8("«Транспортные средства» из них сбережены")))
        << status().toStdString();
    const std::optional<GridCells> kept = readRecovery("transports.txt");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->at(3, 6).str(), "5");
    // Undo goes no further back than the bound let it: the categories stay shown.
    while (form->undoStack->canUndo()) form->undoStack->undo();
    EXPECT_EQ(form->cmbSelect->ItemIndex(), kCategories);

    form->undoBound().setBytes(UndoBound::kDefaultBytes);
    form->session().reread();
    form->close();
    form.reset();
    openForm();
    EXPECT_TRUE(status().contains(QString::fromUtf8("«Транспортные средства»")))
        << status().toStdString();
    form->keeping().restoreUnsaved(kVehicles);
    EXPECT_EQ(cell(3, 6), "5");
}
