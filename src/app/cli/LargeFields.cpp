/*
 * Measures cells in bytes, row by row, so the result needs no sorting; a cell of exactly
 * kLargestShownField bytes is not listed.
 */
#include "app/cli/LargeFields.h"

std::vector<LargeField> largeFields(const TStringGrid& grid, int columns) {
    std::vector<LargeField> found;
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < columns && col < grid.ColCount(); ++col) {
            const std::size_t bytes = grid.CellView(col, row).size();
            if (bytes > kLargestShownField) found.push_back({row, col, bytes});
        }
    }
    return found;
}
