#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/TStringGrid.h"
#include "storage/TableDescriptor.h"
#include "storage/TableRow.h"

using Rows = std::vector<std::vector<std::string>>;

// Rows of one table, each exactly as wide as the table.
template <TableDescriptor Table>
using RowsOf = std::vector<Row<Table>>;

// Makes grid the table's columns holding rows, one grid row per entry; for code that picks
// the table at run time. Every row must have one cell per column of the table.
inline void fillGrid(TStringGrid& grid, const TableInfo& table, const Rows& rows) {
    const int columns = table.columnCount();
    grid.setColCount(columns);
    grid.setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        EXPECT_EQ(static_cast<int>(rows[row].size()), columns) << table.file << " row " << row;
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

// The rows of grid, which must have the table's columns.
template <TableDescriptor Table>
RowsOf<Table> tableRows(const TStringGrid& grid) {
    EXPECT_EQ(grid.ColCount(), columnCount<Table>()) << Table::kFile;
    RowsOf<Table> rows;
    for (int row = 0; row < grid.RowCount(); ++row) rows.push_back(rowOf<Table>(grid, row));
    return rows;
}

// How a failing expectation shows a row: its cells, quoted.
template <TableDescriptor Table>
void PrintTo(const Row<Table>& row, std::ostream* out) {
    *out << "{";
    for (std::size_t col = 0; col < row.cells().size(); ++col) {
        *out << (col == 0 ? "\"" : ", \"") << row.cells()[col].str() << "\"";
    }
    *out << "}";
}
