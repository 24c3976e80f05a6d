#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"

// A grid told as the edits over what a load of its file gives: runs of the loaded rows it
// keeps, in order, and between them rows of its own texts (typed, added, or shown in place of
// a loaded row). Rows are only ever inserted and deleted, never moved, so this is the grid
// whole, at the cost of its edited rows alone.
struct GridEdits {
    struct Run {
        int from;   // the first loaded row of the run, or -1: count rows of own texts
        int count;
    };
    std::vector<Run> runs;
    int cols = 0;
    std::vector<AnsiString> texts;  // the own rows' cells, row by row
    // A hash of every cell of the grid told, to prove that a grid made again is that grid.
    std::uint64_t fingerprint = 0;

    // The grid as runs over the loaded grid say it is made (own rows' texts taken from grid).
    static GridEdits of(const TStringGrid& grid, std::vector<Run> runs);
    // The identity: every row of a loaded grid of rows rows, as it is.
    static std::vector<Run> allOf(int rows) { return {{0, rows}}; }

    int rows() const;
    // True when the grid told is a loaded grid of loadedRows rows unchanged.
    bool none(int loadedRows) const;
    // The memory it holds, about.
    std::size_t bytes() const;

    // Makes grid, which holds what a load of the file gives, the grid told, in place. Loaded
    // rows it names that grid does not have are left out. Tells grid's observer every change.
    void applyTo(TStringGrid& grid) const;
};

// Runs of the rows of a grid over runs of the rows it came from (-1: own rows): where each row
// of outer comes from in what inner comes from.
std::vector<GridEdits::Run> composeRuns(const std::vector<GridEdits::Run>& outer,
                                        const std::vector<GridEdits::Run>& inner);

// The hash GridEdits::fingerprint holds, of grid's cells (and its size).
std::uint64_t fingerprintOf(const TStringGrid& grid);
