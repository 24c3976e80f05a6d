// The grid keeps its cells in blocks of rows; growing, shrinking, deleting and widening across
// block boundaries must behave as a plain list of rows does.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "GridRows.h"
#include "platform/TStringGrid.h"

namespace {

// The grid's documented behaviour on a list of rows.
struct RowList {
    int columns;
    Rows rows;

    void setRowCount(int count) {
        rows.resize(static_cast<std::size_t>(std::max(count, 1)),
                    std::vector<std::string>(static_cast<std::size_t>(columns)));
    }
    void setColCount(int count) {
        columns = std::max(count, 1);
        for (auto& row : rows) row.resize(static_cast<std::size_t>(columns));
    }
    void deleteRows(int first, int last) {
        first = std::max(first, 0);
        last = std::min(last, static_cast<int>(rows.size()) - 1);
        if (first > last) return;
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        if (rows.empty()) setRowCount(1);
    }
};

}  // namespace

TEST(GridStorage, ManyRowsGrowShrinkAndMoveAsARowListDoes) {
    std::mt19937 engine(7);
    const auto below = [&](int n) { return static_cast<int>(engine() % static_cast<unsigned>(n)); };
    TStringGrid grid(3, 1);
    RowList expected{3, Rows(1, std::vector<std::string>(3))};

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (below(6)) {
            case 0: {  // often across one or more blocks of rows
                const int count = below(4) == 0 ? below(3) : below(2500);
                grid.setRowCount(count);
                expected.setRowCount(count);
                break;
            }
            case 1: {
                const int count = 1 + below(6);
                grid.setColCount(count);
                expected.setColCount(count);
                break;
            }
            case 2: {
                const int first = below(grid.RowCount() + 2) - 1;
                const int last = first + below(700);
                grid.deleteRows(first, last);
                expected.deleteRows(first, last);
                break;
            }
            default: {  // short texts and texts too long to be kept inside the string
                for (int i = 0; i < 50; ++i) {
                    const int col = below(grid.ColCount());
                    const int row = below(grid.RowCount());
                    std::string text = std::to_string(step) + "/" + std::to_string(i);
                    if (below(3) == 0) text += std::string(40, 'x');
                    grid.setCells(col, row, text);
                    expected.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
                        text;
                }
            }
        }
        ASSERT_EQ(grid.ColCount(), expected.columns);
        ASSERT_EQ(gridRows(grid), expected.rows);
    }
}
