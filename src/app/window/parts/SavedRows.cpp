/*
 * Brings the written rows of the grid into line with the file after a save and reports which rows
 * are still unsaved. One sorted list of left-out rows serves both to tell written rows and to give
 * the result in order.
 */
#include "app/window/parts/SavedRows.h"

#include <algorithm>
#include <optional>

std::vector<int> showSaved(const TableInfo& table, TStringGrid& grid, const EditTracker& tracker,
                           GridEditRecorder& recorder, const SaveOutcome& outcome) {
    std::vector<int> leftOut;
    for (const LeftOutRow& row : outcome.leftOut) leftOut.push_back(row.row);
    std::sort(leftOut.begin(), leftOut.end());
    const auto written = [&](int row) {
        return !std::binary_search(leftOut.begin(), leftOut.end(), row);
    };
    {
        // Lives for this block only: the rewriting of cells below must happen while it stands.
        const GridEditRecorder::Amend amend(recorder);
        if (const std::optional<std::vector<int>> changed = tracker.changedRows()) {
            for (const int row : *changed) {
                if (row < grid.RowCount() && written(row)) table.showAsSaved(grid, row);
            }
        } else {
            // Without a list of changes, every row is gone through.
            for (int row = 0; row < grid.RowCount(); ++row) {
                if (written(row)) table.showAsSaved(grid, row);
            }
        }
    }
    std::vector<int> unsaved;
    for (const int row : leftOut) {
        if (row < grid.RowCount() && !isEmptyRow(grid, row)) unsaved.push_back(row);
    }
    return unsaved;
}
