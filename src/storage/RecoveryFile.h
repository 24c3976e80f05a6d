#pragma once

// Edits that were not saved when the window closed, kept beside the table file they belong to
// until the user takes them back or saves the table.

#include <optional>
#include <string>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/Outcome.h"

// The size and every cell text of a grid, row by row.
struct GridCells {
    int cols = 0;
    int rows = 0;
    std::vector<AnsiString> cells;  // rows * cols texts, row 0 first

    static GridCells of(const TStringGrid& grid);
    // Makes grid this size and puts every text in its cell.
    void putInto(TStringGrid& grid) const;
    const AnsiString& at(int col, int row) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
                     static_cast<std::size_t>(col)];
    }
};

// ".vehicle-registry-recovery.owners.txt" for "owners.txt", in the same folder.
std::string recoveryPathOf(const std::string& tableFile);

// Keeps cells as the unsaved edits of tableFile, replacing the recovery file whole or not at
// all: written under a new temporary name, synced and renamed over the recovery name
// (whatever stands there, a link among them, is replaced itself, never written through). A
// failed one leaves nothing new behind. The recovery file is the saver's own, mode 0600,
// whoever owns the table file or what its name leads to.
FileReplacement writeRecovery(const std::string& tableFile, const GridCells& cells);

// The cells kept for tableFile, or nullopt when there is no recovery file (a link under its
// name is none, and so is a file this user did not make or one with another name too:
// folder_files::isOwnSoleFile) or it cannot be read whole (a damaged one is never half
// restored).
std::optional<GridCells> readRecovery(const std::string& tableFile);

// True if a recovery file for tableFile exists, as readRecovery would take it; when it does,
// its modification time in seconds since the epoch goes to modified (if given).
bool hasRecovery(const std::string& tableFile, long long* modified = nullptr);

// Removes the recovery file of tableFile, if any.
void removeRecovery(const std::string& tableFile);
