#pragma once

#include <vector>

#include "app/window/parts/EditTracker.h"
#include "app/window/parts/UndoCommands.h"
#include "platform/TStringGrid.h"
#include "storage/Outcome.h"
#include "storage/TableDescriptor.h"

// After a save of grid as table that wrote its file (outcome.ok()): makes the rows it wrote
// that tracker knows were touched or added (every row written, when it cannot tell) show what
// the file now holds, as part of the undo step that led there (GridEditRecorder::Amend), so
// that no undo step of its own stands between the edits and the clean state. Rows loaded and
// untouched show it already. Returns the rows the save left out that are not empty,
// ascending: they are still unsaved. Call it before the grid is marked clean.
std::vector<int> showSaved(const TableInfo& table, TStringGrid& grid, const EditTracker& tracker,
                           GridEditRecorder& recorder, const SaveOutcome& outcome);
