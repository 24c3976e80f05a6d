#pragma once

// A row of one table as code outside the program builds it (tests, fuzz targets, the
// benchmark): exactly as many cells as the table's descriptor has columns, so that a column
// added to a descriptor fails to compile wherever rows of its table are spelled out.

#include <array>
#include <concepts>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/RecordLayout.h"
#include "storage/TableDescriptor.h"

template <TableDescriptor Table>
class Row {
  public:
    static constexpr std::size_t kColumns = Table::kColumns.size();

    // A row of empty cells, to fill by column name.
    Row() = default;
    // One cell per column, in column order: a cell fewer or more does not compile.
    template <class... Texts>
    requires(sizeof...(Texts) == kColumns && (std::convertible_to<Texts, AnsiString> && ...))
        Row(Texts&&... texts)  // NOLINT: a row is spelled as its cells
        : cells_{AnsiString(std::forward<Texts>(texts))...} {}
    explicit Row(Cells<Table> cells) : cells_(std::move(cells)) {}

    AnsiString& operator[](int col) { return cells_.at(static_cast<std::size_t>(col)); }
    const AnsiString& operator[](int col) const { return cells_.at(static_cast<std::size_t>(col)); }
    const Cells<Table>& cells() const { return cells_; }

    friend bool operator==(const Row&, const Row&) = default;

  private:
    Cells<Table> cells_{};
};

// The text the table's file holds for row, as a save writes it when every reference of the
// row resolves to the key its cell shows.
template <TableDescriptor Table>
std::string recordText(const Row<Table>& row) {
    ResolvedRow<Table::kColumns.size()> resolved{row.cells(), {}};
    resolved.resolved.fill(true);
    std::string text;
    formatResolved<Table>(resolved, text);
    return text;
}

// The text of a table file holding these rows, in order.
template <TableDescriptor Table>
std::string fileText(const std::vector<Row<Table>>& rows) {
    std::string text;
    for (const Row<Table>& row : rows) text += recordText<Table>(row);
    return text;
}

// Puts row into grid row at, which must exist; the grid must have the table's columns.
template <TableDescriptor Table>
void putRow(TStringGrid& grid, int at, const Row<Table>& row) {
    for (std::size_t col = 0; col < Row<Table>::kColumns; ++col) {
        grid.setCells(static_cast<int>(col), at, row.cells()[col]);
    }
}

// Makes grid the table's columns holding rows, one grid row per row, and no input row (one
// empty row when there are none, since a grid keeps one row).
template <TableDescriptor Table>
void fillGrid(TStringGrid& grid, const std::vector<Row<Table>>& rows) {
    grid.setColCount(columnCount<Table>());
    grid.setRowCount(static_cast<int>(rows.size()));
    for (int col = 0; col < columnCount<Table>(); ++col) grid.setCells(col, 0, AnsiString());
    for (std::size_t at = 0; at < rows.size(); ++at) putRow(grid, static_cast<int>(at), rows[at]);
}

// A grid of the table's columns and the given rows, all empty, to fill with putRow.
template <TableDescriptor Table>
TStringGrid gridFor(int rows = 1) {
    return TStringGrid(columnCount<Table>(), rows);
}

// Row at of grid, which must have the table's columns.
template <TableDescriptor Table>
Row<Table> rowOf(const TStringGrid& grid, int at) {
    Cells<Table> cells;
    for (std::size_t col = 0; col < cells.size(); ++col) {
        cells[col] = grid.Cells(static_cast<int>(col), at);
    }
    return Row<Table>(std::move(cells));
}
