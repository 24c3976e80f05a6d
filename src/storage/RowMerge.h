#pragma once

// A three-way merge of one table's rows, for when two windows saved the same table file: the
// rows this window loaded (base), the rows the file holds now (theirs) and the rows this
// window's grid holds now, without its input row (ours). Plain values in, plain values out;
// nothing here reads a file or knows a table.
//
//   RowMergeResult mergeRows(base, theirs, ours, rule);
//       The merged rows and the conflicts among them. A row changed, added or deleted on one
//       side only takes that side's change; a row changed the same way on both sides takes
//       it once. A conflict is a row changed differently on both sides, changed on one side
//       and deleted on the other, or added on both sides with the same key and other cells;
//       its slot in rows holds our version until resolve() says otherwise.
//   void resolve(result, conflictIndex, choice);
//       Puts the chosen version of one conflict in its slot; may be called again to change
//       the choice. Throws std::out_of_range for an index that names no conflict.
//   std::vector<MergeRow> finish(result);
//       The merged table: rows without the slots whose chosen version is a deletion.
//   std::vector<OverwrittenRow> overwrittenBy(base, theirs, ours, rule);
//       What saving ours over the file as it is would undo: every row where theirs differs
//       from base and ours differs from theirs, so the window can list them first.
//
// Rows are matched by identity: the comparable key of the rule's key column, or, for a table
// without a key or a row whose key cell gives none, the whole row (every cell's bytes). Rows
// of one version with the same identity are matched in order: the k-th such row of base,
// theirs and ours are one row (a file may hold two records with one key; the first is the
// one a lookup finds). Cells compare as bytes.
//
// Order of the merged rows: ours, with each row that only theirs holds placed after the row
// that precedes it in theirs when that row is in the result, first when it is theirs' first
// row, else at the end; such rows keep their order among themselves.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AnsiString.h"

using MergeRow = std::vector<AnsiString>;

// How a row is identified.
struct RowKeyRule {
    // The key column, or -1 for a table without a key.
    int column = -1;
    // The comparable key of a key cell (trimmed text, a parsed number), or nullopt when the
    // cell gives none and the row is identified by its whole text. Empty: the cell's bytes.
    std::function<std::optional<std::string>(const AnsiString&)> keyOf;
};

struct RowIdentity {
    // The row's comparable key, or nullopt when it is identified by its whole text.
    std::optional<std::string> key;
    // How many rows of the same version with the same identity precede it.
    std::size_t occurrence = 0;

    friend bool operator==(const RowIdentity&, const RowIdentity&) = default;
};

enum class Choice { Ours, Theirs, Base };

// One row both sides changed in ways that cannot both hold. An absent version is a deletion
// (or, for base, a row both sides added).
struct MergeConflict {
    std::size_t row = 0;  // the slot in RowMergeResult::rows
    RowIdentity identity;
    std::optional<MergeRow> base;
    std::optional<MergeRow> theirs;
    std::optional<MergeRow> ours;
    std::optional<Choice> chosen;  // nullopt until resolve(); the slot then holds ours
};

struct MergeCounts {
    std::size_t fromTheirs = 0;  // rows theirs changed or added, taken from theirs
    std::size_t fromOurs = 0;    // rows ours changed or added, taken from ours
    std::size_t same = 0;        // rows neither changed, or both changed the same way
    std::size_t deleted = 0;     // rows one side (or both) deleted and the other left as is

    friend bool operator==(const MergeCounts&, const MergeCounts&) = default;
};

struct RowMergeResult {
    // The merged table, one slot per row of the result and per conflict.
    std::vector<MergeRow> rows;
    // Parallel to rows: true where the slot's current version is a deletion (a conflict whose
    // chosen version is absent); such a slot holds an empty row and finish() drops it.
    std::vector<bool> removed;
    std::vector<MergeConflict> conflicts;
    MergeCounts counts;
};

RowMergeResult mergeRows(const std::vector<MergeRow>& base, const std::vector<MergeRow>& theirs,
                         const std::vector<MergeRow>& ours, const RowKeyRule& rule);

void resolve(RowMergeResult& result, std::size_t conflictIndex, Choice choice);

std::vector<MergeRow> finish(RowMergeResult result);

// A change of theirs that a plain save of ours would undo: theirs is absent when theirs
// deleted a row ours still holds, ours is absent when ours drops a row theirs changed or
// added. Listed in theirs' order, then the rows theirs deleted in base's order.
struct OverwrittenRow {
    RowIdentity identity;
    std::optional<MergeRow> base;
    std::optional<MergeRow> theirs;
    std::optional<MergeRow> ours;
};

std::vector<OverwrittenRow> overwrittenBy(const std::vector<MergeRow>& base,
                                          const std::vector<MergeRow>& theirs,
                                          const std::vector<MergeRow>& ours,
                                          const RowKeyRule& rule);
