#pragma once

#include <string>
#include <vector>

#include "platform/TStringGrid.h"

using Rows = std::vector<std::vector<std::string>>;

// A grid of the given column count holding rows, one row per entry.
inline void fillGrid(TStringGrid& grid, int columns, const Rows& rows) {
    grid.setColCount(columns);
    grid.setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (int col = 0; col < columns; ++col) {
            grid.setCells(col, row, col < static_cast<int>(rows[row].size()) ? rows[row][col] : "");
        }
    }
}

// The cells of grid, row by row.
inline Rows gridRows(const TStringGrid& grid) {
    Rows rows;
    for (int row = 0; row < grid.RowCount(); ++row) {
        std::vector<std::string> cells;
        for (int col = 0; col < grid.ColCount(); ++col) cells.push_back(grid.Cells(col, row).str());
        rows.push_back(cells);
    }
    return rows;
}
