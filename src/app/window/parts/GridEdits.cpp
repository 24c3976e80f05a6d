/*
 * Describes an edited grid by where its rows come from and rebuilds it from the loaded one. A run
 * with from at 0 or above stands for consecutive loaded rows, one with a negative from for own
 * rows, whose cells lie in texts row by row, cols to a row. GridEdits::of records this, applyTo
 * replays it on the grid as loaded, and composeRuns chains two such descriptions. The fingerprint
 * kept is that of the edited grid.
 */
#include "app/window/parts/GridEdits.h"

#include <algorithm>
#include <string_view>

namespace {

// Joins a run to the last one where it continues it: after {0, 3}, a run from 3 of 2 rows gives
// {0, 5}, while one from 4 starts anew. Neighbouring own runs are joined too.
void append(std::vector<GridEdits::Run>& runs, int from, int count) {
    if (count <= 0) return;
    if (!runs.empty()) {
        GridEdits::Run& last = runs.back();
        if (from < 0 ? last.from < 0 : last.from >= 0 && last.from + last.count == from) {
            last.count += count;
            return;
        }
    }
    runs.push_back({from, count});
}

std::uint64_t mix(std::uint64_t hash, std::string_view bytes) {
    // FNV-1a, with the length first so that ("ab", "") differs from ("a", "b").
    constexpr std::uint64_t kPrime = 1099511628211ULL;
    hash = (hash ^ bytes.size()) * kPrime;
    // Without the cast a byte above 127 would be sign-extended where char is signed, and the hash
    // would depend on the platform.
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * kPrime;
    return hash;
}

}  // namespace

std::uint64_t fingerprintOf(const TStringGrid& grid) {
    std::uint64_t hash = 14695981039346656037ULL;
    // The size goes in first, so that empty grids of 2x3 and 3x2 differ.
    hash = mix(hash, std::to_string(grid.ColCount()) + "x" + std::to_string(grid.RowCount()));
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) hash = mix(hash, grid.CellView(col, row));
    }
    return hash;
}

// runs must cover the rows of grid in order from row 0, since the texts of own rows are read at a
// running row number.
GridEdits GridEdits::of(const TStringGrid& grid, std::vector<Run> runs) {
    GridEdits edits;
    edits.cols = grid.ColCount();
    int row = 0;
    for (const Run& run : runs) {
        append(edits.runs, run.from, run.count);
        if (run.from < 0) {
            for (int i = 0; i < run.count; ++i, ++row) {
                for (int col = 0; col < edits.cols; ++col) {
                    edits.texts.push_back(grid.Cells(col, row));
                }
            }
        } else {
            row += run.count;
        }
    }
    edits.fingerprint = fingerprintOf(grid);
    return edits;
}

int GridEdits::rows() const {
    int rows = 0;
    for (const Run& run : runs) rows += run.count;
    return rows;
}

// append joins what continues, so a grid with its loaded rows untouched comes down to this single
// run.
bool GridEdits::none(int loadedRows) const {
    return runs.size() == 1 && runs[0].from == 0 && runs[0].count == loadedRows;
}

std::size_t GridEdits::bytes() const {
    std::size_t bytes = sizeof(GridEdits) + runs.size() * sizeof(Run);
    for (const AnsiString& text : texts) bytes += sizeof(AnsiString) + text.str().capacity();
    return bytes;
}

// With five loaded rows and the runs {0, 1}, {-1, 2}, {3, 2}, row 0 stays, the two own rows
// overwrite rows 1 and 2, and rows 3 and 4 stay. With three own rows one is inserted at row 3;
// with a single one, row 2 is deleted when the next run is reached.
void GridEdits::applyTo(TStringGrid& grid) const {
    // One pass down the grid: at row stands loaded row next. Loaded rows skipped are deleted,
    // unless own rows come next, which then take their place before any row is inserted.
    int row = 0;
    int next = 0;
    std::size_t text = 0;
    const int loaded = grid.RowCount();
    const auto skipTo = [&](int from) {
        const int skipped = std::min(from, loaded) - next;
        // The rows below move up, so row itself does not change.
        if (skipped > 0) grid.deleteRows(row, row + skipped - 1);
        next = std::max(next, from);
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        if (run.from >= 0) {
            skipTo(run.from);
            const int kept = std::max(0, std::min(run.count, loaded - next));
            row += kept;
            next += run.count;
            continue;
        }
        // Own rows: in place of the loaded rows skipped before the next run of loaded rows.
        int until = loaded;
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            if (runs[j].from >= 0) {
                until = std::min(runs[j].from, loaded);
                break;
            }
        }
        const int replaced = std::clamp(until - next, 0, run.count);
        if (run.count > replaced) grid.insertRows(row + replaced, run.count - replaced);
        for (int r = 0; r < run.count; ++r, ++row) {
            // text advances even for a column the grid lacks, or later cells would get the wrong
            // texts.
            for (int col = 0; col < cols; ++col, ++text) {
                if (col < grid.ColCount()) grid.setCells(col, row, texts[text]);
            }
        }
        next += replaced;
    }
    // Loaded rows that no run named after the last one are still at the end.
    if (row < grid.RowCount()) grid.deleteRows(row, grid.RowCount() - 1);
}

// outer counts in rows of the grid that inner describes; the result leads straight to the grid
// inner starts from. With inner {0, 3}, {-1, 2}, {5, 4}, the outer run {2, 5} becomes {2, 1}, {-1,
// 2}, {5, 2}. Only runs are composed, not the texts of own rows.
std::vector<GridEdits::Run> composeRuns(const std::vector<GridEdits::Run>& outer,
                                        const std::vector<GridEdits::Run>& inner) {
    std::vector<GridEdits::Run> runs;
    // Where each inner run starts, as rows of what inner tells.
    std::vector<int> starts;
    int at = 0;
    for (const GridEdits::Run& run : inner) {
        starts.push_back(at);
        at += run.count;
    }
    for (const GridEdits::Run& run : outer) {
        if (run.from < 0) {
            append(runs, -1, run.count);
            continue;
        }
        int from = run.from;
        int left = run.count;
        // This finds the first inner run that starts after from, so the one before it, k - 1, is
        // where from lies.
        auto piece = std::upper_bound(starts.begin(), starts.end(), from);
        std::size_t k = static_cast<std::size_t>(piece - starts.begin());
        while (left > 0) {
            if (k == 0 || k > inner.size()) {
                append(runs, -1, left);  // beyond what inner tells: nothing to take
                break;
            }
            const GridEdits::Run& in = inner[k - 1];
            const int offset = from - starts[k - 1];
            const int take = std::min(left, in.count - offset);
            // from lies past the end of the last inner run.
            if (take <= 0) {
                append(runs, -1, left);
                break;
            }
            append(runs, in.from < 0 ? -1 : in.from + offset, take);
            from += take;
            left -= take;
            // The rest, if any, begins exactly where the next inner run starts.
            ++k;
        }
    }
    return runs;
}
