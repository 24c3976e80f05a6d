// The rows of each key of a grid, as the repeated-key warning finds them, kept up to date
// through edits without a new pass over the grid.

#include <gtest/gtest.h>

#include <vector>

#include "app/TableChoices.h"
#include "app/rows/GridKeys.h"
#include "platform/widgets/TextCodec.h"

namespace {

constexpr int kModels = 2;  // the selector's items
constexpr int kOwners = 4;

struct KeyedGrid {
    const TableInfo& table;
    TStringGrid grid;
    GridKeys keys;

    KeyedGrid(int k, const std::vector<const char*>& keyCells)
        : table(*tableChoice(k).table),
          grid(tableChoice(k).columns, static_cast<int>(keyCells.size())) {
        for (int row = 0; row < grid.RowCount(); ++row) {
            grid.setCells(table.keyColumn, row, ansiText(keyCells[static_cast<std::size_t>(row)]));
        }
    }
    std::vector<int> rowsOf(const char* key) { return keys.rowsOf(table, grid, ansiText(key)); }
    // An edit as the window makes it: told before, then made.
    void type(int row, const char* key) {
        keys.keyChanging(table, grid, row);
        grid.setCells(table.keyColumn, row, ansiText(key));
    }
};

TEST(GridKeysTest, NumberKeysCompareByValueAndRowsFollowEdits) {
    KeyedGrid owners(kOwners, {"7", "007", "8", "", "0", "семь"});
    EXPECT_EQ(owners.rowsOf("7"), (std::vector<int>{0, 1}));
    EXPECT_TRUE(owners.keys.repeated(owners.table, owners.grid, 1));
    EXPECT_FALSE(owners.keys.repeated(owners.table, owners.grid, 2));
    // A blank cell, a 0 and a text that is no number hold no key.
    for (const int row : {3, 4, 5}) {
        EXPECT_FALSE(owners.keys.repeated(owners.table, owners.grid, row)) << row;
    }

    owners.type(1, "8");
    EXPECT_EQ(owners.rowsOf("7"), (std::vector<int>{0}));
    EXPECT_EQ(owners.rowsOf("8"), (std::vector<int>{1, 2}));
    // Changed twice before anyone asks: only the last key counts.
    owners.type(1, "9");
    owners.type(1, "07");
    EXPECT_EQ(owners.rowsOf("9"), (std::vector<int>{}));
    EXPECT_EQ(owners.rowsOf("8"), (std::vector<int>{2}));
    // Rows found again and rows found first come out in grid order together.
    owners.type(2, "7");
    owners.type(3, "7");
    EXPECT_EQ(owners.rowsOf("7"), (std::vector<int>{0, 1, 2, 3}));
    owners.type(0, "");
    EXPECT_EQ(owners.rowsOf("7"), (std::vector<int>{1, 2, 3}));

    owners.keys.forget();
    EXPECT_EQ(owners.rowsOf("7"), (std::vector<int>{1, 2, 3}));
}

TEST(GridKeysTest, TextKeysAreTheirBytesAsTheyStand) {
    KeyedGrid models(kModels, {"Веста", "веста", "Веста ", "Веста", "  "});
    EXPECT_EQ(models.rowsOf("Веста"), (std::vector<int>{0, 3}));
    EXPECT_EQ(models.rowsOf("веста"), (std::vector<int>{1}));
    EXPECT_EQ(models.rowsOf("Веста "), (std::vector<int>{2}));
    EXPECT_FALSE(models.keys.repeated(models.table, models.grid, 4));
}

}  // namespace
