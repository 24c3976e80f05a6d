#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/TStringGrid.h"
#include "storage/Outcome.h"
#include "storage/RowMerge.h"
#include "storage/TableDescriptor.h"

// The three versions of a table that a merge of two windows' saves weighs, each as rows the
// way the grid shows them (references resolved against the files as they are now, the same
// for all three): the version loaded, the table as its place holds it now and the grid.
struct TableVersions {
    std::vector<MergeRow> base;    // the version loaded
    std::vector<MergeRow> theirs;  // the file now
    std::vector<MergeRow> ours;    // the grid without its input row
    LoadOutcome now;               // the reading of the file now, with its bytes
};

// Reads the versions: base from loadedBytes (null: there was no file, no rows), theirs from
// the table's file, ours from grid. When the file cannot be read (now.status is
// NotRegularFile or SystemFailure) theirs is empty and should not be merged with.
TableVersions readVersions(const TableInfo& table,
                           const std::shared_ptr<const std::string>& loadedBytes,
                           const TStringGrid& grid);

// The rows of grid in its first columns, without the last row when it is empty (the input
// row a load ends with).
std::vector<MergeRow> rowsOf(const TStringGrid& grid, int columns);

// The grid of rows, columns wide, with an empty input row after them.
void putRows(const std::vector<MergeRow>& rows, int columns, TStringGrid& grid);

// How rows of table are told apart: by the comparable key of its key column, if it has one.
RowKeyRule keyRuleOf(const TableInfo& table);
