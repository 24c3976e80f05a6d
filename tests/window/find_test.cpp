// Finding among many rows: the find bar, its filter and sorting by a title, through real keys.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

#include "FormFixture.h"
#include "app/window/parts/FindBar.h"

namespace {

// The grid rows a proxy shows, in its order.
std::vector<int> shownRows(const GridProxy& proxy) {
    std::vector<int> rows;
    for (int row = 0; row < proxy.rowCount(); ++row) rows.push_back(proxy.gridRow(row));
    return rows;
}

class FindTest : public FormTest {
  protected:
    static std::string plate(int i) {
        char text[32];
        std::snprintf(text, sizeof text, "Т%04dКХ 77", i);
        return text;
    }
    // The sample registry with its vehicles replaced by many, all of them valid.
    void openManyVehicles(int count) {
        copySamples();
        std::string records;
        for (int i = 0; i < count; ++i) {
            records += plate(i) + "\n<br/>\n100231\n<br/>\nВеста\n<br/>\n1\n<br/>\n";
        }
        writeText("transports.txt", records.c_str());
        openForm();
        showActive();
        form->pTable->setCurrentIndex(form->pTable->model()->index(0, 0));
    }
    // Each character as a key with its text (QTest's own helper takes Latin-1 alone).
    void typeText(const char* utf8) {
        for (const QChar c : QString::fromUtf8(utf8)) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
        QCoreApplication::processEvents();
    }
    QString statusPart() { return form->statusBar()->findChildren<QLabel*>().front()->text(); }
    int currentGridRow() {
        return form->pTable->gridProxy().gridRow(form->pTable->currentIndex().row());
    }
};

}  // namespace

TEST_F(FindTest, CtrlFFindsAPlateAndTheFilterShowsOnlyMatchesWhileASaveWritesAllRows) {
    openManyVehicles(3000);
    const std::string before = readFile("transports.txt");
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    typeText("т2718кх");  // another letter case: found all the same
    EXPECT_EQ(currentGridRow(), 2718);
    EXPECT_EQ(form->pTable->currentIndex().column(), 0);

    for (int i = 0; i < 5; ++i) press(Qt::Key_Backspace);  // "т2": more matches
    press(Qt::Key_F3);
    EXPECT_EQ(currentGridRow(), 2719);
    press(Qt::Key_F3, Qt::ShiftModifier);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(currentGridRow(), 2717);

    // The filter: 1000 plates begin with "Т2", and the input row stays for typing.
    form->findChild<FindBar*>()->findChild<QCheckBox*>()->click();
    ASSERT_EQ(form->pTable->model()->rowCount(), 1001);
    EXPECT_EQ(shown(form->pTable, 0, 0), QString::fromUtf8(plate(2000).c_str()));
    EXPECT_EQ(shown(form->pTable, 0, 999), QString::fromUtf8(plate(2999).c_str()));
    EXPECT_EQ(shown(form->pTable, 0, 1000), "");
    EXPECT_TRUE(statusPart().contains("фильтр"));
    EXPECT_TRUE(statusPart().contains("показано 1001 из 3001"));
    typeText("999");
    ASSERT_EQ(form->pTable->model()->rowCount(), 2);

    // An edit through the filter changes the grid row that it shows.
    ASSERT_TRUE(type(1, 0, "100232"));
    EXPECT_EQ(form->pTable->grid().Cells(1, 2999), "100232");
    ASSERT_TRUE(type(1, 0, "100231"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile("transports.txt"), before);  // every row, in the grid's order

    // Esc closes the bar and shows every row again.
    form->findChild<FindBar*>()->focusText();
    press(Qt::Key_Escape);
    EXPECT_EQ(form->pTable->model()->rowCount(), 3001);
    EXPECT_FALSE(statusPart().contains("фильтр"));
    EXPECT_EQ(QApplication::focusWidget(), form->pTable);
}

TEST_F(FindTest, ATitleClickSortsUpThenDownThenBackToTheFileOrderAndSavesKeepTheGridOrder) {
    openShown();
    const auto column = [this] {
        QStringList texts;
        for (int row = 0; row < form->pTable->model()->rowCount(); ++row) {
            texts.push_back(shown(form->pTable, 3, row));
        }
        return texts;
    };
    ASSERT_EQ(column(), (QStringList{"1", "2", "3", "3", "4", "5", "9", ""}));
    const QPoint title = form->pHead->visualRect(form->pHead->model()->index(0, 3)).center();
    QTest::mouseClick(form->pHead->viewport(), Qt::LeftButton, {}, title);
    // The input row stays last.
    EXPECT_EQ(column(), (QStringList{"1", "2", "3", "3", "4", "5", "9", ""}));
    EXPECT_TRUE(statusPart().contains("сортировка: Номер владельца ↑"));
    QTest::mouseClick(form->pHead->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(column(), (QStringList{"9", "5", "4", "3", "3", "2", "1", ""}));
    // Deleting a row through the sort deletes the row shown.
    form->pTable->setCurrentIndex(form->pTable->model()->index(0, 0));
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form->pTable->grid().RowCount(), 7);
    QTest::mouseClick(form->pHead->viewport(), Qt::LeftButton, {}, title);
    EXPECT_FALSE(statusPart().contains("сортировка"));
    // Back in the file's order, without the deleted vehicle, whose owner was 9.
    EXPECT_EQ(column(), (QStringList{"1", "2", "3", "3", "4", "5", ""}));
}

TEST(GridProxyTest, LongerTextLooksAmongTheRowsThatHeldTheShorterUntilTheGridChanges) {
    TStringGrid grid(2, 4);
    const char* texts[][2] = {{"ab", "1"}, {"xy", "2"}, {"x", "ab7"}, {"b", "a"}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 2; ++col) grid.setCells(col, row, texts[row][col]);
    }
    GridModel model(grid);
    GridProxy proxy(model);
    proxy.setFilter(CellNeedle("A"), -1);
    EXPECT_EQ(shownRows(proxy), (std::vector<int>{0, 2, 3}));
    proxy.setFilter(CellNeedle("AB"), -1);
    EXPECT_EQ(shownRows(proxy), (std::vector<int>{0, 2}));
    proxy.setFilter(CellNeedle("AB"), 1);  // another column: looked at afresh
    EXPECT_EQ(shownRows(proxy), (std::vector<int>{2}));
    proxy.setFilter(CellNeedle("AB"), -1);

    // A row that did not hold the text is changed (an undo, a paste): it is looked at again.
    grid.setCells(0, 1, "abc");
    proxy.setFilter(CellNeedle("ABC"), -1);
    EXPECT_EQ(shownRows(proxy), (std::vector<int>{1}));
}

TEST(CellNeedleTest, MatchesLatinAndCyrillicWithoutRegardToCase) {
    const auto needle = [](const char* utf8) { return CellNeedle(ansiText(utf8)); };
    const auto text = [](const char* utf8) { return ansiText(utf8); };
    EXPECT_TRUE(needle("ёж").foundIn(text("ЁЖИК")));
    EXPECT_TRUE(needle("ABC").foundIn(text("xabcx")));
    EXPECT_TRUE(needle("і").foundIn(text("І")));  // beyond Russian too
    EXPECT_FALSE(needle("е").foundIn(text("Ё")));
    EXPECT_FALSE(needle("abc").foundIn(text("ab")));
    EXPECT_TRUE(needle("").foundIn(text("")));
    EXPECT_FALSE(CellNeedle::nothing().foundIn(text("")));
    EXPECT_TRUE(needle("a").foundIn(text("а")));  // Latin a looks like Cyrillic а
    EXPECT_FALSE(needle("d").foundIn(text("д")));  // d and д do not look alike
}

TEST_F(FindTest, RowsAddedWhileSortedOrFilteredAreInSightAndCurrent) {
    openManyVehicles(50);
    const QPoint title = form->pHead->visualRect(form->pHead->model()->index(0, 0)).center();
    QTest::mouseClick(form->pHead->viewport(), Qt::LeftButton, {}, title);
    QTest::mouseClick(form->pHead->viewport(), Qt::LeftButton, {}, title);  // descending
    form->pTable->setFocus();
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(currentGridRow(), 50);  // before the input row
    EXPECT_EQ(form->pTable->currentIndex().column(), 0);

    press(Qt::Key_F, Qt::ControlModifier);
    typeText("т001");
    form->findChild<FindBar*>()->findChild<QCheckBox*>()->click();
    const int shownRows = form->pTable->model()->rowCount();  // ten plates and two empty rows
    EXPECT_EQ(shownRows, 12);
    form->pTable->setCurrentIndex(form->pTable->model()->index(0, 3));
    form->pTable->setFocus();
    press(Qt::Key_Insert);  // above the row shown first
    EXPECT_EQ(form->pTable->model()->rowCount(), shownRows + 1);
    EXPECT_EQ(form->pTable->grid().Cells(0, currentGridRow()), "");
    EXPECT_EQ(form->pTable->grid().Cells(0, currentGridRow() + 1), ansiText(plate(19).c_str()));
}

TEST(GridProxyTest, SortsEmptyFirstThenNumbersByValueThenLettersWithoutCaseYoNextToYe) {
    TStringGrid grid(1, 1);
    const char* cells[] = {"жук", "10", "", "Ёлка", "9", "ель", "Б", "а", "007", "Ель2"};
    grid.setRowCount(static_cast<int>(std::size(cells)));
    for (int row = 0; row < grid.RowCount(); ++row) grid.setCells(0, row, ansiText(cells[row]));
    GridModel model(grid);
    GridProxy proxy(model);
    proxy.sort(0, Qt::AscendingOrder);
    QStringList sorted;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        sorted.push_back(proxy.index(row, 0).data().toString());
    }
    EXPECT_EQ(sorted, (QStringList{"", "007", "9", "10", "а", "Б", "ель", "Ель2", "Ёлка", "жук"}));
    EXPECT_EQ(grid.Cells(0, 0), ansiText("жук"));  // the grid keeps its order
    proxy.sort(-1);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), "жук");
}

namespace {

// One column of texts as a grid, with its model and proxy; the tester checks every signal the
// proxy sends against what it then answers.
struct OneColumn {
    explicit OneColumn(std::vector<const char*> texts) : grid(1, static_cast<int>(texts.size())) {
        for (int row = 0; row < grid.RowCount(); ++row) grid.setCells(0, row, texts[row]);
    }
    // The texts shown, after checking that each view row and its grid row map to each other.
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (int row = 0; row < proxy.rowCount(); ++row) {
            const int gridRow = proxy.gridRow(row);
            EXPECT_EQ(proxy.viewRow(gridRow), row);
            texts.push_back(grid.Cells(0, gridRow).str());
        }
        return texts;
    }
    TStringGrid grid;
    GridModel model{grid};
    GridProxy proxy{model};
    QAbstractItemModelTester tester{&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

}  // namespace

TEST(GridProxyTest, TheCurrentCellAndSelectionStayOnTheirGridRowsThroughFilterAndSort) {
    OneColumn rows({"b", "a", "c", "ab", "d"});
    QItemSelectionModel selection(&rows.proxy);
    selection.setCurrentIndex(rows.proxy.index(3, 0), QItemSelectionModel::NoUpdate);  // "ab"
    selection.select(rows.proxy.index(0, 0), QItemSelectionModel::Select);             // "b"
    const auto gridRowOf = [&](const QModelIndex& index) {
        return index.isValid() ? rows.proxy.gridRow(index.row()) : -1;
    };

    rows.proxy.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(rows.shown(), (std::vector<std::string>{"d", "c", "b", "ab", "a"}));
    EXPECT_EQ(gridRowOf(selection.currentIndex()), 3);
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(gridRowOf(selection.selectedIndexes().front()), 0);

    rows.proxy.setFilter(CellNeedle("A"), -1);
    EXPECT_EQ(rows.shown(), (std::vector<std::string>{"ab", "a"}));
    EXPECT_EQ(gridRowOf(selection.currentIndex()), 3);
    EXPECT_TRUE(selection.selectedIndexes().empty());  // "b" is hidden

    rows.proxy.setFilter(CellNeedle(), -1);
    rows.proxy.sort(-1);
    EXPECT_EQ(rows.shown(), (std::vector<std::string>{"b", "a", "c", "ab", "d"}));
    EXPECT_EQ(selection.currentIndex().row(), 3);
}

TEST(GridProxyTest, RowsInsertedAndRemovedWhileSortedOrFilteredKeepEveryOtherRowInPlace) {
    OneColumn rows({"e", "b", "d", "a", "c"});
    rows.proxy.sort(0, Qt::AscendingOrder);
    // Grid rows 1 and 2 ("b", "d") are apart in the view: two runs go.
    rows.grid.deleteRows(1, 2);
    EXPECT_EQ(rows.shown(), (std::vector<std::string>{"a", "c", "e"}));
    // An empty row goes just above the row it is inserted before ("a"), and a row added at
    // the grid's end comes last; neither moves until the sort is set again.
    rows.grid.insertRows(1, 1);
    rows.grid.setRowCount(rows.grid.RowCount() + 1);
    EXPECT_EQ(rows.shown(), (std::vector<std::string>{"", "a", "c", "e", ""}));
    EXPECT_EQ(rows.proxy.gridRow(0), 1);
    EXPECT_EQ(rows.proxy.gridRow(4), 4);
    rows.grid.setCells(0, 1, "z");  // an edit neither moves nor hides its row
    EXPECT_EQ(rows.shown(), (std::vector<std::string>{"z", "a", "c", "e", ""}));

    rows.proxy.sort(-1);
    rows.proxy.setFilter(CellNeedle("c"), -1);
    EXPECT_EQ(rows.shown(), (std::vector<std::string>{"c", ""}));
    rows.grid.insertRows(3, 2);  // before "c", in the grid's order
    EXPECT_EQ(rows.shown(), (std::vector<std::string>{"", "", "c", ""}));
    EXPECT_EQ(rows.proxy.gridRow(2), 5);
    rows.grid.deleteRows(0, 3);  // three hidden rows and one shown
    EXPECT_EQ(rows.shown(), (std::vector<std::string>{"", "c", ""}));
}

TEST(GridProxyTest, AFilterOverManyRowsLooksAtEveryPartOfThem) {
    // Enough rows for the pass to be split among threads; the matches lie on part boundaries
    // too, wherever those fall.
    TStringGrid grid(2, 300001);
    std::vector<int> expected;
    for (int row = 0; row < grid.RowCount(); ++row) {
        const bool empty = row % 1000 == 500;
        const bool holds = row % 7 == 0 || row == grid.RowCount() - 1 || row % 65536 == 65535;
        if (empty || holds) expected.push_back(row);
        if (empty) continue;
        grid.setCells(0, row, holds ? "xKEYx" : "xkex");
        grid.setCells(1, row, "-");
    }
    GridModel model(grid);
    GridProxy proxy(model);
    proxy.setFilter(CellNeedle("ke"), -1);
    proxy.setFilter(CellNeedle("key"), -1);  // among the rows that held "ke"
    EXPECT_EQ(shownRows(proxy), expected);
}
