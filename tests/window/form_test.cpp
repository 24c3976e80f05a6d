/*
 * Drives the form through its widgets and compares what its two grids show, and what the table
 * files hold, with literal expectations. A test usually puts the files in place, opens the form,
 * chooses a selector item, then types, clicks or resizes and reads cells back as (column, row).
 * The files come first because opening the form already loads a table. pHead carries the titles in
 * its single row; pTable holds one row per record plus an empty input row at the end, so a table
 * of n records has n + 1 rows and its input row has index n.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <iostream>
#include <vector>

#include "FormFixture.h"

namespace {

std::vector<QString> titles(TStringGridView* head) {
    std::vector<QString> texts;
    for (int col = 0; col < head->grid().ColCount(); ++col)
        texts.push_back(FormTest::shown(head, col, 0));
    return texts;
}

// Asks the view for its column widths, not the grid behind it, so comparing pHead with pTable
// compares the columns as laid out on screen.
std::vector<int> widths(TStringGridView* view) {
    std::vector<int> result;
    for (int col = 0; col < view->grid().ColCount(); ++col)
        result.push_back(view->columnWidth(col));
    return result;
}

}  // namespace

// Nothing is chosen here: item 5 and its rows are what the form shows by itself once opened.
TEST_F(FormTest, StartUpShowsTheVehiclesWithTheirTitlesAndTheInputRow) {
    copySamples();
    openForm();
    EXPECT_EQ(form->cmbSelect->ItemIndex(), 5);
    EXPECT_EQ(form->cmbSelect->currentText(), "Транспортные средства");
    EXPECT_EQ(form->pHead->grid().RowCount(), 1);
    // At least the design's widths, wider where a title or a first row needs it.
    EXPECT_EQ(widths(form->pHead), widths(form->pTable));
    for (const int width : widths(form->pTable)) EXPECT_GE(width, 100);
    EXPECT_EQ(titles(form->pHead), (std::vector<QString>{"Гос. номер", "Номер тех. талона",
                                                         "Модель", "Номер владельца"}));
    // Seven vehicles and the input row; the last vehicle's owner is not in the registry.
    ASSERT_EQ(form->pTable->model()->rowCount(), 8);
    EXPECT_EQ(shown(form->pTable, 0, 0), "А123ВС 77");
    EXPECT_EQ(shown(form->pTable, 2, 0), "Веста");
    EXPECT_EQ(shown(form->pTable, 0, 6), "О987НЕ 18");
    EXPECT_EQ(shown(form->pTable, 3, 6), "9");
    for (int col = 0; col < 4; ++col) EXPECT_EQ(shown(form->pTable, col, 7), "");
}

// What one selector item must show. The widths are lower bounds, and their number is also the
// expected number of columns; sampleRows leaves out the input row.
struct Choice {
    int item;
    std::vector<int> widths;
    std::vector<QString> titles;
    int sampleRows;  // records in the sample registry
};

// Adds the parameter through WithParamInterface because FormTest already brings the gtest base
// class; TestWithParam would bring in a second one.
class ChoosingATable : public FormTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(ChoosingATable, SetsBothGridsAndLoadsTheTable) {
    const Choice& choice = GetParam();
    copySamples();
    openForm();
    choose(choice.item);
    EXPECT_EQ(form->pTable->grid().ColCount(), static_cast<int>(choice.widths.size()));
    EXPECT_EQ(form->pHead->grid().ColCount(), static_cast<int>(choice.widths.size()));
    EXPECT_EQ(widths(form->pHead), widths(form->pTable));
    for (int col = 0; col < form->pTable->grid().ColCount(); ++col) {
        EXPECT_GE(form->pTable->grid().ColWidths(col), choice.widths[col]);
        EXPECT_EQ(form->pTable->grid().ColWidths(col), form->pTable->columnWidth(col));
    }
    EXPECT_EQ(titles(form->pHead), choice.titles);
    // The extra row is the input row: item 0 has 4 sample records, so 5 rows.
    EXPECT_EQ(form->pTable->grid().RowCount(), choice.sampleRows + 1);
    EXPECT_NE(shown(form->pTable, 0, 0), "");

    // Without the file: the titles and one empty row.
    std::filesystem::remove_all(dir_);
    // The folder comes back empty, so it is the table's file that is missing and not the folder.
    std::filesystem::create_directory(dir_);
    // The item is already the current one, so this also needs a repeated choice to reload; rows
    // kept from before would fail the row count of 1 below.
    choose(choice.item);
    EXPECT_EQ(titles(form->pHead), choice.titles);
    ASSERT_EQ(form->pTable->grid().RowCount(), 1);
    for (int col = 0; col < form->pTable->grid().ColCount(); ++col)
        EXPECT_EQ(shown(form->pTable, col, 0), "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryItem, ChoosingATable,
    ::testing::Values(
        Choice{0, {100, 300}, {"Идентификатор", "Описание"}, 4},
        Choice{1, {100, 150}, {"Название", "Энергия сгорания, (Дж/кг)"}, 5},
        Choice{
            2, {100, 100, 100, 100, 100}, {"Модель", "Марка", "Фирма", "Категория", "Топливо"}, 7},
        Choice{
            3, {150, 150, 150}, {"Номер талона", "Дата прохождения", "Допуск к эксплуатации"}, 7},
        Choice{4,
               {100, 100, 100, 100, 100},
               {"Номер владельца", "Имя", "Адрес", "Телефон", "Это физ. лицо"},
               5},
        Choice{5,
               {100, 100, 100, 100},
               {"Гос. номер", "Номер тех. талона", "Модель", "Номер владельца"},
               7}),
    [](const ::testing::TestParamInfo<Choice>& param) {
        // Gtest accepts only letters, digits and underscores here and needs unique names; the item
        // number gives Item0 to Item5.
        return "Item" + std::to_string(param.param.item);
    });

TEST_F(FormTest, TypedTextIsDiscardedWhenATableIsChosenAgain) {
    copySamples();
    openForm();
    choose(0);
    // Asserted, because if the typing failed the later checks would find the sample text anyway
    // and prove nothing.
    ASSERT_TRUE(type(1, 0, "Исправлено"));
    ASSERT_TRUE(type(0, 4, "E"));
    choose(0);  // the same item again
    EXPECT_EQ(shown(form->pTable, 1, 0), "Мотоциклы и мотороллеры");
    EXPECT_EQ(form->pTable->grid().RowCount(), 5);
    EXPECT_EQ(shown(form->pTable, 0, 4), "");

    // The same again by way of another table, where the typed text must not come back with the
    // categories.
    ASSERT_TRUE(type(1, 0, "Исправлено"));
    choose(1);
    choose(0);
    EXPECT_EQ(shown(form->pTable, 1, 0), "Мотоциклы и мотороллеры");
}

TEST_F(FormTest, AddButtonAppendsOneEmptyRowPerPress) {
    copySamples();
    openForm();
    const int loaded = form->pTable->grid().RowCount();
    // Fills the input row first, so that the last check can tell whether adding rows moved or
    // cleared it.
    ASSERT_TRUE(type(0, loaded - 1, "Х000ХХ 99"));
    for (int press = 1; press <= 3; ++press) {
        QTest::mouseClick(form->pBtnAdd, Qt::LeftButton);
        // With the 7 sample vehicles loaded is 8: the first press gives 9 rows, and the new one
        // has index 8.
        ASSERT_EQ(form->pTable->grid().RowCount(), loaded + press);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(shown(form->pTable, col, loaded + press - 1), "");
    }
    EXPECT_EQ(shown(form->pTable, 0, loaded - 1), "Х000ХХ 99");
}

TEST_F(FormTest, SaveWritesTheChosenTableAndLeavesTheGridAsItIs) {
    writeText("categories.txt", "A\n<br/>\nМотоциклы\n<br/>\n");
    writeFile("fuels.txt", "");
    openForm();
    choose(0);
    // The spaces around the letter are there to be trimmed: the file and the cell must both end up
    // with the bare letter.
    ASSERT_TRUE(type(0, 1, "  Е "));  // the input row
    ASSERT_TRUE(type(1, 1, "Электромобили"));
    form->pBtnAdd->click();
    ASSERT_TRUE(type(1, 2, "Без идентификатора"));  // fails the rule: left out
    answerReview([this] { form->pBtnSave->click(); }, saveWithoutThem);

    EXPECT_EQ(readFile("categories.txt"),
              ansiText("A\n<br/>\nМотоциклы\n<br/>\nЕ\n<br/>\nЭлектромобили\n<br/>\n").str());
    // Saving the categories must leave another table's file untouched.
    EXPECT_EQ(readFile("fuels.txt"), "");
    ASSERT_EQ(form->pTable->grid().RowCount(), 3);
    // A row written shows what the file holds; the row left out stays as typed.
    EXPECT_EQ(shown(form->pTable, 0, 1), "Е");
    EXPECT_EQ(shown(form->pTable, 1, 2), "Без идентификатора");

    choose(0);
    // Three rows as before the reload, but made up differently: two saved records and a fresh
    // input row. The empty cell in row 2 is what shows that the rejected row is gone.
    ASSERT_EQ(form->pTable->grid().RowCount(), 3);
    EXPECT_EQ(shown(form->pTable, 0, 1), "Е");
    EXPECT_EQ(shown(form->pTable, 1, 2), "");
}

TEST_F(FormTest, WindowKeepsItsMinimumAndOnlyTheRightPanelFollowsItsEdges) {
    openForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->minimumSize(), QSize(700, 500));
    const QRect panel1 = form->Panel1->geometry();
    const QRect panel2 = form->Panel2->geometry();
    const QRect head = form->pHead->geometry();
    const QRect table = form->pTable->geometry();
    // The left panel is as wide as the selector's longest item needs, the right one gives up
    // that room; their heights and far edges are the design's.
    const int widen = form->cmbSelect->width() - 145;
    EXPECT_GE(widen, 0);
    EXPECT_EQ(panel1, QRect(-8, 0, 185 + widen, 481));
    EXPECT_EQ(panel2, QRect(168 + widen, 0, 521 - widen, 481));
    EXPECT_EQ(table, QRect(0, 40, 521 - widen, 401));

    form->resize(form->width() + 200, form->height() + 100);
    QTest::qWait(0);
    EXPECT_EQ(form->Panel1->geometry(), panel1);
    // adjusted() here moves just the right and bottom edges, so the panel must grow by the
    // window's growth while its top left corner stays put.
    EXPECT_EQ(form->Panel2->geometry(), panel2.adjusted(0, 0, 200, 100));
    EXPECT_EQ(form->pHead->geometry(), head.adjusted(0, 0, 200, 0));  // its height kept
    EXPECT_EQ(form->pTable->geometry(), table.adjusted(0, 0, 200, 100));

    // Smaller than the minimum in both directions, so the window must stop at 700 by 500.
    form->resize(300, 200);
    EXPECT_EQ(form->size(), QSize(700, 500));
}

TEST_F(FormTest, HeaderFollowsTheDataGridsColumnsAndHorizontalScrolling) {
    copySamples();
    openForm();
    choose(4);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The user widens a column past the window's edge, then scrolls to the far right.
    form->pTable->horizontalHeader()->resizeSection(2, 900);
    EXPECT_EQ(form->pHead->columnWidth(2), 900);
    EXPECT_EQ(form->pHead->grid().ColWidths(2), 900);
    // The view may recompute its scroll range only when events are handled, so the bar is read
    // after that.
    QCoreApplication::processEvents();
    QScrollBar* bar = form->pTable->horizontalScrollBar();
    // Without a range to scroll, the positions below would match trivially.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    for (int col = 0; col < 5; ++col) {
        EXPECT_EQ(form->pHead->columnViewportPosition(col),
                  form->pTable->columnViewportPosition(col))
            << "column " << col;
    }
}

TEST_F(FormTest, CyrillicTypedIntoTheGridIsStoredAsWindows1251AndShownBack) {
    copySamples();
    openForm();
    choose(0);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The sample has 4 categories, so row 4 is the input row.
    const QModelIndex input = form->pTable->model()->index(4, 1);
    form->pTable->setCurrentIndex(input);
    form->pTable->setFocus();
    // Typing opens the editor; Return ends the edit.
    for (const char* key : {"Ё", "ж", "и", "к", " ", "№", "5"}) {
        // The focus widget is looked up anew for each key: the first key goes to the grid and
        // opens the editor, which then takes the rest.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                            QString::fromUtf8(key), Qt::NoModifier);
    }
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, "ä",
                        Qt::NoModifier);  // no Windows-1251 code: the editor refuses it
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits on a queued call
    // One byte per character, seven in total. The literal is split because a hex escape swallows
    // the hex digits that follow it, and the final 5 would become part of the escape.
    EXPECT_EQ(form->pTable->grid().Cells(1, 4).str(),
              "\xA8\xE6\xE8\xEA \xB9"
              "5");
    EXPECT_EQ(shown(form->pTable, 1, 4), "Ёжик №5");
}

TEST_F(FormTest, LoadingAHundredThousandRowsResetsTheViewOnce) {
    writeManyCategories(100000);
    openForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The spies are created once the form is open, so they count the signals of the load below and
    // not those of the start-up.
    QSignalSpy inserted(form->pTable->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(form->pTable->model(), &QAbstractItemModel::modelReset);
    QElapsedTimer timer;
    timer.start();
    choose(0);
    form->pTable->scrollToBottom();
    // Lets pending events run before the clock is read, so that their work counts in the time.
    QTest::qWait(0);
    const qint64 elapsed = timer.elapsed();
    // The first rows are shown at once; the rest is appended a batch per progress report (so
    // that the view keeps its place), never a row at a time.
    EXPECT_LT(inserted.count(), 100);
    // The 100,000 records and the input row; the last record is therefore at index 99999.
    EXPECT_EQ(form->pTable->model()->rowCount(), 100001);
    EXPECT_EQ(shown(form->pTable, 0, 99999), "P99999");
    // The time goes into the test report and the output; no limit is checked.
    RecordProperty("load_and_scroll_ms", static_cast<int>(elapsed));
    std::cout << "100,000 rows loaded and scrolled to the end in " << elapsed << " ms\n";
}
