/*
 * Pins down the byte strings, trimming, integer parsing and string grid that the rest of the
 * program builds on, entirely in memory. The conversion tests feed literal inputs and compare
 * results, including the limits of 32 bits and bytes above 0x7F. The grid tests change a small
 * grid and read it back, since resizing, inserting and deleting must keep the surviving cells in
 * place. Those about notifications register an observer that logs its calls as text, so that one
 * comparison checks both their content and their order.
 */
#include <gtest/gtest.h>

#include "platform/SysUtils.h"
#include "platform/TStringGrid.h"

TEST(AnsiString, FromUnsignedFormatsAsPercentU) {
    EXPECT_EQ(AnsiString(0u), "0");
    EXPECT_EQ(AnsiString(17u), "17");
    // The largest 32-bit value; a conversion that passed through a signed int would give "-1".
    EXPECT_EQ(AnsiString(4294967295u), "4294967295");
}

TEST(AnsiString, EqualityIsByteForByteAndCaseSensitive) {
    EXPECT_EQ(AnsiString("B"), AnsiString("B"));
    EXPECT_FALSE(AnsiString("B") == AnsiString("b"));
    EXPECT_FALSE(AnsiString("B") == AnsiString("B "));
    // The explicit length carries the zero byte into the std::string; built from the bare literal
    // it would end after "a". A length of 3 shows that AnsiString does not stop at the zero
    // either.
    EXPECT_EQ(AnsiString(std::string("a\0b", 3)).Length(), 3);
}

TEST(Trim, RemovesBytesUpTo32AtTheEndsOnly) {
    EXPECT_EQ(Trim("  B1 "), "B1");
    EXPECT_EQ(Trim("\t\r\n x  y \x01\x1f"), "x  y");
    EXPECT_EQ(Trim("   "), "");
    // Windows-1251 letters (0xC0 is А, 0xFF is я) are above 0x7F and must never look like
    // control characters.
    EXPECT_EQ(Trim("\xC0\xE1\xFF"), "\xC0\xE1\xFF");
    EXPECT_EQ(Trim(" \xC0 \xFF "), "\xC0 \xFF");
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // no-break space is a character here
}

TEST(TryStrToInt, AcceptsSignedDecimal32Bit) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"17", true, 17},
        {"-1", true, -1},
        {"+5", true, 5},
        {" 42", true, 42},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {"abc", false, 0},
        {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        // A marker no case parses to: a refused text must leave the variable as it was. "12a" has
        // to give false and still 12345, not the 12 read before the bad character.
        int value = 12345;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
    }
    EXPECT_EQ(StrToInt("-5"), -5);
    EXPECT_THROW(StrToInt("x"), Exception);
}

TEST(TStringGrid, RowCountBelowOneLeavesOneRow) {
    TStringGrid grid(2, 3);
    // Put in the last row, so that text merely hidden by the shrink to one row would show up again
    // when the grid grows back to three.
    grid.setCells(1, 2, "x");
    grid.setRowCount(0);
    EXPECT_EQ(grid.RowCount(), 1);
    grid.setRowCount(3);
    EXPECT_EQ(grid.Cells(1, 2), "");  // rows that were dropped come back empty
}

TEST(TStringGrid, ColumnChangesKeepCellsOfKeptColumns) {
    TStringGrid grid(2, 2);
    grid.setCells(0, 1, "a");
    grid.setCells(1, 1, "b");
    // In a flat row-by-row layout, cell (0,1) would move from index 2 to index 3 when a third
    // column is added, so second-row cells show whether the resize keeps texts at their
    // coordinates.
    grid.setColCount(3);
    EXPECT_EQ(grid.Cells(0, 1), "a");
    EXPECT_EQ(grid.Cells(1, 1), "b");
    EXPECT_EQ(grid.Cells(2, 1), "");
    grid.setColCount(1);
    EXPECT_EQ(grid.Cells(0, 1), "a");
    EXPECT_EQ(grid.ColCount(), 1);
}

TEST(TStringGrid, ColsTextPutsLinesIntoRows) {
    TStringGrid grid(2, 1);
    grid.setColsText(1, "Title");
    EXPECT_EQ(grid.Cells(1, 0), "Title");
    EXPECT_EQ(grid.Cols(1), std::vector<AnsiString>{"Title"});
}

TEST(TStringGrid, DeleteRowsKeepsAtLeastOneEmptyRow) {
    TStringGrid grid(1, 4);
    for (int row = 0; row < 4; ++row) grid.setCells(0, row, AnsiString(std::uint32_t(row)));
    // The arguments are the first and last row, both included: rows 1 and 2 go, and "3" moves up
    // to row 1.
    grid.deleteRows(1, 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(0, 1), "3");
    // Covers both remaining rows, yet the grid keeps one, blanked. Were the second argument a
    // count, "3" would be left in row 0.
    grid.deleteRows(0, 1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cells(0, 0), "");
}

namespace {
// Logs calls in order; a question mark marks the announcement that comes before a change.
struct Recorder : GridObserver {
    std::vector<std::string> events;
    void gridAboutToReset() override { events.push_back("reset?"); }
    void gridReset() override { events.push_back("reset"); }
    void rowsAboutToBeInserted(int first, int last) override {
        events.push_back("insert? " + std::to_string(first) + "-" + std::to_string(last));
    }
    void rowsInserted() override { events.push_back("insert"); }
    void cellChanged(int col, int row) override {
        events.push_back("cell " + std::to_string(col) + "," + std::to_string(row));
    }
};
}  // namespace

TEST(TStringGrid, ObserverHearsChangesAndOneResetPerUpdate) {
    TStringGrid grid(2, 1);
    Recorder recorder;
    grid.setObserver(&recorder);
    // Growing from one row to three announces the new rows 1-2, by index and with both ends
    // included.
    grid.setRowCount(3);
    grid.setCells(1, 2, "x");
    grid.setCells(1, 2, "x");  // unchanged: no event
    // Up to endUpdate, the row insertion and the cell change are not reported singly but fold into
    // one reset pair.
    grid.beginUpdate();
    grid.setRowCount(100);
    grid.setCells(0, 50, "y");
    grid.endUpdate();
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"insert? 1-2", "insert", "cell 1,2", "reset?", "reset"}));
    // The recorder is declared after the grid and so destroyed first; the grid must not be left
    // pointing at it.
    grid.setObserver(nullptr);
}

TEST(TStringGrid, InsertRowsMovesTheRowsBelowDownAcrossBlocksAndTellsTheObserver) {
    // 3,000 rows of two columns span several blocks of rows.
    TStringGrid grid(2, 3000);
    // Each row holds its own original number, so a cell read after the insertion tells where its
    // row came from: old row 1000 must be found at 1050.
    for (int row = 0; row < 3000; ++row) grid.setCells(1, row, AnsiString(std::uint32_t(row)));
    Recorder recorder;
    grid.setObserver(&recorder);
    grid.insertRows(1000, 50);
    grid.setObserver(nullptr);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"insert? 1000-1049", "insert"}));
    ASSERT_EQ(grid.RowCount(), 3050);
    EXPECT_EQ(grid.Cells(1, 999), "999");
    for (int row = 1000; row < 1050; ++row) EXPECT_EQ(grid.Cells(1, row), "") << row;
    EXPECT_EQ(grid.Cells(1, 1050), "1000");
    EXPECT_EQ(grid.Cells(1, 3049), "2999");

    struct Case {
        int at;
        std::vector<AnsiString> column;
    };
    // Positions out of range are clamped: -5 inserts before the first row as 0 does, and 9 appends
    // as 2 does.
    for (const Case& c : {Case{0, {"", "a", "b"}}, Case{2, {"a", "b", ""}}, Case{1, {"a", "", "b"}},
                          Case{-5, {"", "a", "b"}}, Case{9, {"a", "b", ""}}}) {
        TStringGrid small(1, 2);
        small.setCells(0, 0, "a");
        small.setCells(0, 1, "b");
        small.insertRows(c.at, 1);
        EXPECT_EQ(small.Cols(0), c.column) << "at " << c.at;
    }
}

TEST(TStringGrid, ObserverHearsOfACellChangeWhileTheOldTextIsStillThere) {
    // Reads the cell through the grid during each call, so an event records what the grid held at
    // that moment.
    struct Watcher : GridObserver {
        const TStringGrid* grid = nullptr;
        std::vector<std::string> events;
        void cellAboutToChange(int col, int row) override {
            events.push_back("before: " + grid->Cells(col, row).str());
        }
        void cellChanged(int col, int row) override {
            events.push_back("after: " + grid->Cells(col, row).str());
        }
    };
    TStringGrid grid(2, 2);
    Watcher watcher;
    watcher.grid = &grid;
    grid.setObserver(&watcher);
    grid.setCells(1, 1, "old");
    grid.setCells(1, 1, "new");
    grid.setCells(1, 1, "new");  // unchanged: nothing to hear
    EXPECT_EQ(watcher.events,
              (std::vector<std::string>{"before: ", "after: old", "before: old", "after: new"}));
    grid.setObserver(nullptr);
}
