#include "app/window/parts/EditTracker.h"

#include <algorithm>
#include <iterator>

EditTracker::EditTracker(TStringGridView& view, std::function<void(bool modified)> onModified)
    : QObject(&view), view_(view), onModified_(std::move(onModified)) {
    GridModel* model = &view.gridModel();
    connect(model, &GridModel::cellChanging, this,
            [this](int col, int row) { cellChanging(col, row); });
    // The new text is in the grid once the model says so; other dataChanged signals (marks
    // judged again) find nothing pending.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { judgePending(); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { lose(); });
    markClean();
}

void EditTracker::markClean() {
    // Their room too: a load that replaced a million rows listed each of them as deleted.
    addedRows_ = {};
    deletedRows_ = {};
    cleanDeleted_ = false;
    touched_.clear();
    pending_.clear();
    lost_ = false;
    update();
}

int EditTracker::cleanRow(int row) const {
    const auto after = std::lower_bound(addedRows_.begin(), addedRows_.end(), row);
    if (after != addedRows_.end() && *after == row) return -1;
    // The k-th clean row still there.
    int clean = row - static_cast<int>(after - addedRows_.begin());
    for (const int deleted : deletedRows_) {
        if (deleted > clean) break;
        ++clean;
    }
    return clean;
}

void EditTracker::cellChanging(int col, int row) {
    if (lost_) return;
    const int clean = cleanRow(row);
    if (clean < 0) return;  // an added row counts as a change whatever it holds
    Touched& touched = touched_[clean];
    const bool known = std::any_of(touched.original.begin(), touched.original.end(),
                                   [col](const auto& cell) { return cell.first == col; });
    // A cell not touched before still holds its clean text.
    if (!known) touched.original.emplace_back(col, view_.grid().Cells(col, row));
    pending_.emplace_back(row, clean);
}

std::vector<std::pair<int, AnsiString>> EditTracker::originalsOf(int col) const {
    std::vector<std::pair<int, AnsiString>> originals;
    if (lost_ || cleanDeleted_) return originals;
    for (const auto& [clean, touched] : touched_) {
        for (const auto& [column, text] : touched.original) {
            if (column != col) continue;
            // Where the clean row is now: after every row added before it.
            int row = clean;
            for (const int added : addedRows_) {
                if (added > row) break;
                ++row;
            }
            if (row < view_.grid().RowCount() && view_.grid().Cells(col, row) != text) {
                originals.emplace_back(row, text);
            }
        }
    }
    std::sort(originals.begin(), originals.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return originals;
}

void EditTracker::judgePending() {
    if (pending_.empty()) return;
    const TStringGrid& grid = view_.grid();
    for (const auto& change : pending_) {
        const int row = change.first;
        const auto found = touched_.find(change.second);
        if (found == touched_.end()) continue;
        const auto& original = found->second.original;
        const bool same = std::all_of(original.begin(), original.end(), [&](const auto& cell) {
            return grid.Cells(cell.first, row) == cell.second;
        });
        // A row back as it was is forgotten: its cells hold their clean texts again.
        if (same) touched_.erase(found);
    }
    pending_.clear();
    update();
}

void EditTracker::rowsInserted(int first, int last) {
    if (lost_) return;
    const int count = last - first + 1;
    const auto at = std::lower_bound(addedRows_.begin(), addedRows_.end(), first);
    for (auto later = at; later != addedRows_.end(); ++later) *later += count;
    std::vector<int> added(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) added[static_cast<std::size_t>(i)] = first + i;
    addedRows_.insert(at, added.begin(), added.end());
    update();
}

void EditTracker::rowsRemoved(int first, int last) {
    if (lost_) return;
    const int count = last - first + 1;
    const auto from = std::lower_bound(addedRows_.begin(), addedRows_.end(), first);
    const auto to = std::upper_bound(from, addedRows_.end(), last);
    if (to - from < count) {
        // Rows that were there are gone: the grid is modified whatever else happens. Which
        // clean rows they were is kept, so that the rows now can still be told.
        cleanDeleted_ = true;
        // Sized once: a load that replaces a million rows first removes them all here.
        std::vector<int> gone;
        gone.reserve(static_cast<std::size_t>(count - (to - from)));
        int clean = -1;
        for (int row = first; row <= last; ++row) {
            if (std::binary_search(from, to, row)) continue;
            if (clean < 0) {
                clean = cleanRow(row);
            } else {
                ++clean;
                while (std::binary_search(deletedRows_.begin(), deletedRows_.end(), clean)) {
                    ++clean;
                }
            }
            gone.push_back(clean);
            touched_.erase(clean);
        }
        if (deletedRows_.empty()) {
            deletedRows_ = std::move(gone);
        } else {
            std::vector<int> deleted;
            deleted.reserve(deletedRows_.size() + gone.size());
            std::merge(deletedRows_.begin(), deletedRows_.end(), gone.begin(), gone.end(),
                       std::back_inserter(deleted));
            deletedRows_ = std::move(deleted);
        }
        pending_.clear();
    }
    for (auto later = to; later != addedRows_.end(); ++later) *later -= count;
    addedRows_.erase(from, to);
    update();
}

std::optional<std::vector<int>> EditTracker::changedRows() const {
    if (lost_ || cleanDeleted_) return std::nullopt;
    std::vector<int> rows = addedRows_;
    for (const auto& [clean, touched] : touched_) {
        // Its row now: one further down for every row added at or above it.
        int row = clean;
        for (const int added : addedRows_) {
            if (added > row) break;
            ++row;
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void EditTracker::markUnsaved(const std::vector<int>& rows) {
    if (lost_ || cleanDeleted_ || rows.empty()) return;
    std::vector<int> added;
    std::merge(addedRows_.begin(), addedRows_.end(), rows.begin(), rows.end(),
               std::back_inserter(added));
    added.erase(std::unique(added.begin(), added.end()), added.end());
    addedRows_ = std::move(added);
    update();
}

void EditTracker::lose() {
    lost_ = true;
    addedRows_.clear();
    deletedRows_.clear();
    touched_.clear();
    pending_.clear();
    update();
}

void EditTracker::update() {
    const bool modified = lost_ || cleanDeleted_ || !addedRows_.empty() || !touched_.empty();
    if (modified == modified_) return;
    modified_ = modified;
    if (onModified_) onModified_(modified_);
}

std::optional<std::vector<EditTracker::RowRun>> EditTracker::rowOrigins() const {
    if (lost_) return std::nullopt;
    std::vector<RowRun> runs;
    const auto add = [&](int from) {
        if (!runs.empty()) {
            RowRun& last = runs.back();
            if (from < 0 ? last.from < 0 : last.from >= 0 && last.from + last.count == from) {
                ++last.count;
                return;
            }
        }
        runs.push_back({from, 1});
    };
    // One walk over the rows, the added and the deleted ones met in order.
    const int rows = view_.grid().RowCount();
    std::size_t added = 0;
    std::size_t deleted = 0;
    int clean = 0;
    for (int row = 0; row < rows; ++row) {
        if (added < addedRows_.size() && addedRows_[added] == row) {
            ++added;
            add(-1);
            continue;
        }
        while (deleted < deletedRows_.size() && deletedRows_[deleted] == clean) {
            ++deleted;
            ++clean;
        }
        add(touched_.count(clean) > 0 ? -1 : clean);
        ++clean;
    }
    return runs;
}
