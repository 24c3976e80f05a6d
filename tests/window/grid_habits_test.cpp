// The grid's habits as a clerk from a spreadsheet expects them: Enter, Ctrl+N, a paste into
// the input row, columns that fit, a window that fits the screen.
#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <gtest/gtest.h>

#include "FormFixture.h"
#include "app/window/parts/StatusLine.h"

namespace {

constexpr int kCategories = 0;
constexpr int kOwners = 4;

class GridHabitsTest : public FormTest {
  protected:
    QModelIndex cell(int col, int row) { return form->pTable->model()->index(row, col); }
    int lastRow() { return form->pTable->grid().RowCount() - 1; }
    bool rowEmpty(int row) {
        for (int col = 0; col < form->pTable->grid().ColCount(); ++col) {
            if (!form->pTable->grid().Cells(col, row).IsEmpty()) return false;
        }
        return true;
    }
    static void typeText(const QString& text) {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
    }
};

TEST_F(GridHabitsTest, EnterCommitsAndGoesDownAlsoFromTheInputRow) {
    openShown();
    choose(kCategories);  // A, B, C, D and the input row
    form->pTable->setCurrentIndex(cell(1, 1));
    typeText("Другое");
    press(Qt::Key_Return);
    EXPECT_EQ(shown(form->pTable, 1, 1), "Другое");
    EXPECT_EQ(form->pTable->currentIndex(), cell(1, 2));
    press(Qt::Key_Return);  // no edit open: only down
    EXPECT_EQ(form->pTable->currentIndex(), cell(1, 3));

    form->pTable->setCurrentIndex(cell(0, 4));
    typeText("E");
    press(Qt::Key_Return);
    EXPECT_EQ(shown(form->pTable, 0, 4), "E");
    ASSERT_EQ(form->pTable->grid().RowCount(), 6);
    EXPECT_EQ(form->pTable->currentIndex(), cell(0, 5));  // the new input row
}

TEST_F(GridHabitsTest, CtrlNAddsItsRowBeforeTheInputRowWhichStaysLastAndEmpty) {
    openShown();
    choose(kCategories);
    form->pTable->setCurrentIndex(cell(1, 0));
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(form->pTable->grid().RowCount(), 6);
    EXPECT_EQ(form->pTable->currentIndex(), cell(0, 4));
    typeText("F");
    press(Qt::Key_Return);
    EXPECT_EQ(shown(form->pTable, 0, 4), "F");
    EXPECT_TRUE(rowEmpty(lastRow()));
    EXPECT_EQ(form->pTable->grid().RowCount(), 6);
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->pTable->currentIndex(), cell(0, 5));
    EXPECT_TRUE(rowEmpty(lastRow()));
    EXPECT_EQ(lastRow(), 6);
}

// Many rows at once, as a spreadsheet puts them on the clipboard, with their keys checked
// against each other and the rows already there: one number twice, one an owner's already.
TEST_F(GridHabitsTest, PasteOfManyOwnersLeavesAnInputRowAndWarnsOfRepeatedKeysOnly) {
    openShown();
    choose(kOwners);  // five owners, numbered 1 to 5, and the input row
    constexpr int kPasted = 20000;
    QString text;
    for (int i = 0; i < kPasted; ++i) {
        const int number = i == kPasted - 1 ? 1000 : i == kPasted / 2 ? 3 : 1000 + i;
        text += QString::fromUtf8("%1\tВладелец %2\tг. Тула\t\t1\n").arg(number).arg(i);
    }
    QApplication::clipboard()->setText(text);
    form->pTable->setCurrentIndex(cell(0, 5));
    press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(form->pTable->grid().RowCount(), 5 + kPasted + 1);
    EXPECT_TRUE(rowEmpty(lastRow()));
    const auto mark = [this](int row) { return cell(0, row).data(Qt::ToolTipRole).toString(); };
    EXPECT_EQ(mark(5), "");
    EXPECT_TRUE(mark(5 + kPasted / 2).contains("уже есть в строке 3")) << mark(5 + kPasted / 2).toStdString();
    EXPECT_TRUE(mark(5 + kPasted - 1).contains("уже есть в строке 6"));
    EXPECT_EQ(mark(5 + kPasted - 2), "");

    // The first owner numbered 1000 given another number: the last one no longer repeats it.
    form->pTable->setCurrentIndex(cell(0, 5));
    typeText("999999");
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(mark(5 + kPasted - 1), "");
    EXPECT_EQ(mark(5), "");
}

TEST_F(GridHabitsTest, ColumnsFitTheirTitlesAndFirstRowsAndAreRememberedAsSet) {
    openShown();
    choose(kOwners);
    const QFontMetrics metrics = form->pTable->fontMetrics();
    // «Иванов Иван Петрович» is longer than the design's 100 pixels.
    EXPECT_GE(form->pTable->columnWidth(1), metrics.horizontalAdvance("Иванов Иван Петрович"));
    EXPECT_EQ(form->pHead->columnWidth(1), form->pTable->columnWidth(1));
    EXPECT_GE(form->pHead->columnWidth(4), metrics.horizontalAdvance("Это физ. лицо"));
    form->pTable->grid().setColWidths(1, 70);
    choose(kCategories);
    choose(kOwners);
    EXPECT_EQ(form->pTable->columnWidth(1), 70);  // as the clerk left it, not fitted again
}

TEST_F(GridHabitsTest, MinimumSizeFitsTheScreen) {
    openShown();
    const QSize room = form->screen()->availableSize();
    EXPECT_LE(form->minimumSize().width(), room.width());
    EXPECT_LE(form->minimumSize().height(), room.height());
}

}  // namespace
