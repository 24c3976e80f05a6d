/*
 * Turns a table into plain lists of rows that a merge can compare, and such lists back into a
 * grid. The file's present content is loaded into a scratch grid and copied out; the earlier bytes
 * then pass through the same grid and the same copying, so differences come from content and not
 * from the way of reading.
 */
#include "app/window/parts/TableVersions.h"

#include <algorithm>

#include "storage/RegistryPlace.h"

namespace {

bool rowIsEmpty(const TStringGrid& grid, int row, int columns) {
    for (int col = 0; col < columns; ++col) {
        if (!grid.CellView(col, row).empty()) return false;
    }
    return true;
}

}  // namespace

std::vector<MergeRow> rowsOf(const TStringGrid& grid, int columns) {
    int rows = grid.RowCount();
    // At most one row goes: of 5 rows with the last two empty, 4 remain and the fourth is an empty
    // row.
    if (rows > 0 && rowIsEmpty(grid, rows - 1, columns)) --rows;
    // In a grid narrower than columns, the cells past its width stay empty strings, so each row
    // still has columns cells.
    const int width = std::min(columns, grid.ColCount());
    std::vector<MergeRow> result(static_cast<std::size_t>(rows),
                                 MergeRow(static_cast<std::size_t>(columns)));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < width; ++col) {
            result[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
                grid.Cells(col, row);
        }
    }
    return result;
}

void putRows(const std::vector<MergeRow>& rows, int columns, TStringGrid& grid) {
    grid.setColCount(columns);
    grid.setRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (int col = 0; col < columns; ++col) {
            const auto at = static_cast<std::size_t>(col);
            grid.setCells(col, static_cast<int>(row),
                          at < rows[row].size() ? rows[row][at] : AnsiString());
        }
    }
    for (int col = 0; col < columns; ++col) grid.setCells(col, grid.RowCount() - 1, AnsiString());
}

TableVersions readVersions(const TableInfo& table,
                           const std::shared_ptr<const std::string>& loadedBytes,
                           const TStringGrid& grid) {
    const int columns = table.columnCount();
    TableVersions versions;
    TStringGrid scratch(columns, 1);
    versions.now = registryPlace().load(table, scratch);
    const LoadOutcome::Status status = versions.now.status;
    if (status == LoadOutcome::Status::Read) versions.theirs = rowsOf(scratch, columns);
    if (loadedBytes) {
        (void)table.loadBytes(scratch, loadedBytes);
        // The second load reuses scratch, so theirs has to be copied out before it.
        versions.base = rowsOf(scratch, columns);
    }
    versions.ours = rowsOf(grid, columns);
    return versions;
}

RowKeyRule keyRuleOf(const TableInfo& table) {
    RowKeyRule rule;
    rule.column = table.keyColumn;
    // Without both a key column and a function, rule.keyOf keeps its default.
    if (table.keyColumn >= 0 && table.keyOf != nullptr) rule.keyOf = table.keyOf;
    return rule;
}
