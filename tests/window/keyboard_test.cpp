// The window worked from the keyboard alone: real key events sent to the real form.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "FormFixture.h"

namespace {

class KeyboardTest : public FormTest {
  protected:
    QModelIndex cell(int col, int row) { return form->pTable->model()->index(row, col); }
};

}  // namespace

TEST_F(KeyboardTest, TabWalksSelectorButtonsAndGridAndCtrlTabLeavesTheGrid) {
    openShown();
    form->cmbSelect->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->pBtnAdd);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->pBtnSave);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->pTable);

    // Inside the grid Tab moves between cells; Ctrl+Tab goes on to the selector.
    form->pTable->setCurrentIndex(cell(0, 0));
    press(Qt::Key_Tab);
    EXPECT_EQ(form->pTable->currentIndex(), cell(1, 0));
    EXPECT_EQ(QApplication::focusWidget(), form->pTable);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->cmbSelect);

    // And back: Shift+Tab from the selector, Ctrl+Shift+Tab out of the grid to the save button.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), form->pTable);
    press(Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->pBtnSave);
}

TEST_F(KeyboardTest, CtrlTabLeavesTheGridFromAnOpenEditKeepingIt) {
    openShown();
    form->pTable->setCurrentIndex(cell(0, 7));
    press(Qt::Key_Z);
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->cmbSelect);
    EXPECT_EQ(shown(form->pTable, 0, 7), "z");
}

TEST_F(KeyboardTest, TheHeaderGridTakesNoFocus) {
    openShown();
    EXPECT_EQ(form->pHead->focusPolicy(), Qt::NoFocus);
    for (int i = 0; i < 6; ++i) {
        press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_NE(QApplication::focusWidget(), form->pHead);
    }
}

TEST_F(KeyboardTest, TabOnTheLastCellGoesToANewRow) {
    openShown();
    choose(0);  // four categories and the input row
    const int rows = form->pTable->grid().RowCount();
    form->pTable->setCurrentIndex(cell(1, 3));
    press(Qt::Key_Tab);  // the last cell of a row that is not the last: the next row
    EXPECT_EQ(form->pTable->currentIndex(), cell(0, 4));
    EXPECT_EQ(form->pTable->grid().RowCount(), rows);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);  // from the last cell of the last row
    EXPECT_EQ(form->pTable->grid().RowCount(), rows + 1);
    EXPECT_EQ(form->pTable->currentIndex(), cell(0, rows));
}

TEST_F(KeyboardTest, AddGoesToTheNewRowAndTypingIntoTheInputRowGivesANewOne) {
    writeManyCategories(5000);
    openForm();
    showActive();
    choose(0);
    form->pBtnAdd->setFocus();
    press(Qt::Key_Space);  // the add button
    ASSERT_EQ(form->pTable->grid().RowCount(), 5002);
    EXPECT_EQ(QApplication::focusWidget(), form->pTable);
    EXPECT_EQ(form->pTable->currentIndex(), cell(0, 5000));  // before the input row
    EXPECT_GE(form->pTable->rowAt(form->pTable->viewport()->height() - 1), 5000);  // scrolled

    // Typing into the last row, the input row, gives a new input row below it.
    form->pTable->setCurrentIndex(cell(0, 5001));
    press(Qt::Key_E);
    press(Qt::Key_Return);
    EXPECT_EQ(shown(form->pTable, 0, 5001), "e");
    EXPECT_EQ(form->pTable->grid().RowCount(), 5003);
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->pTable->grid().RowCount(), 5004);
    EXPECT_EQ(form->pTable->currentIndex(), cell(0, 5002));
}

TEST_F(KeyboardTest, InsertPutsAnEmptyRowAboveTheCurrentOne) {
    openShown();
    choose(0);  // A, B, C, D and the input row
    form->pTable->setCurrentIndex(cell(1, 2));
    press(Qt::Key_Insert);
    ASSERT_EQ(form->pTable->grid().RowCount(), 6);
    EXPECT_EQ(shown(form->pTable, 0, 1), "B");
    EXPECT_EQ(shown(form->pTable, 0, 2), "");
    EXPECT_EQ(shown(form->pTable, 1, 2), "");
    EXPECT_EQ(shown(form->pTable, 0, 3), "C");
    EXPECT_EQ(form->pTable->currentIndex(), cell(1, 2));
    // An empty row is never saved: the file is as it was, in its order.
    const std::string before = readFile("categories.txt");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile("categories.txt"), before);
}
