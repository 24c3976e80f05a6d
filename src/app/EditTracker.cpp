/*
 * Keeps a flat copy of the grid's cells from the last clean moment and tells a callback when the
 * grid starts or stops differing from it. The model's signals only queue a comparison, which runs
 * later from the event loop.
 */
#include "app/EditTracker.h"

#include <QTimer>

EditTracker::EditTracker(TStringGridView& view, std::function<void(bool modified)> onModified)
    : QObject(&view), view_(view), onModified_(std::move(onModified)) {
    QAbstractItemModel* model = &view.gridModel();
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { changed(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { changed(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { changed(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { changed(); });
    // modified_ already starts false, so this first snapshot does not call onModified.
    markClean();
}

void EditTracker::markClean() {
    const TStringGrid& grid = view_.grid();
    cleanCols_ = grid.ColCount();
    cleanRows_ = grid.RowCount();
    clean_.clear();
    clean_.reserve(static_cast<std::size_t>(cleanCols_) * static_cast<std::size_t>(cleanRows_));
    // Cells are stored row by row: with 3 columns, column 1 of row 2 is element 2 * 3 + 1 = 7.
    // compare() relies on this order.
    for (int row = 0; row < cleanRows_; ++row) {
        for (int col = 0; col < cleanCols_; ++col) clean_.push_back(grid.Cells(col, row));
    }
    setModified(false);
}

void EditTracker::changed() {
    if (comparePending_) return;
    comparePending_ = true;
    // With this as the context object, the queued call is dropped if the tracker is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { compare(); });
}

void EditTracker::compare() {
    comparePending_ = false;
    const TStringGrid& grid = view_.grid();
    // If the shape differs, the loops are skipped, so clean_ is not indexed with the wrong column
    // count.
    bool same = grid.ColCount() == cleanCols_ && grid.RowCount() == cleanRows_;
    for (int row = 0; same && row < cleanRows_; ++row) {
        for (int col = 0; same && col < cleanCols_; ++col) {
            same = grid.Cells(col, row) ==
                   clean_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cleanCols_) +
                          static_cast<std::size_t>(col)];
        }
    }
    setModified(!same);
}

void EditTracker::setModified(bool modified) {
    if (modified == modified_) return;
    modified_ = modified;
    if (onModified_) onModified_(modified_);
}
