#include "platform/TStringGrid.h"

#include <algorithm>
#include <cstdint>
#include <utility>

TStringGrid::TStringGrid(int colCount, int rowCount)
    : colCount_(std::max(colCount, 1)),
      rowCount_(std::max(rowCount, 1)),
      colWidths_(static_cast<std::size_t>(colCount_), kDefaultColWidth) {
    const int rows = rowCount_;
    makeEmpty(colCount_, rows);
}

void TStringGrid::makeEmpty(int colCount, int rowCount) {
    colCount_ = colCount;
    blockShift_ = 0;
    while ((std::int64_t{2} << blockShift_) * colCount_ <= kBlockCells) ++blockShift_;
    blocks_.clear();
    rowCount_ = 0;
    resizeRows(rowCount);
}

void TStringGrid::resizeRows(int rowCount) {
    const int blockRows = 1 << blockShift_;
    const auto blocksNeeded = static_cast<std::size_t>((rowCount + blockRows - 1) / blockRows);
    // Rows given up inside the blocks that stay are emptied, releasing their texts, so that
    // rows added later start empty.
    const int keptEnd = std::min(rowCount_, static_cast<int>(blocksNeeded) * blockRows);
    for (int row = rowCount; row < keptEnd; ++row) {
        for (int col = 0; col < colCount_; ++col) {
            AnsiString& given = cell(col, row);
            AnsiString dropped = std::move(given);
            given = AnsiString();
        }
    }
    const std::size_t had = blocks_.size();
    blocks_.resize(blocksNeeded);
    const auto cellsPerBlock =
        static_cast<std::size_t>(blockRows) * static_cast<std::size_t>(colCount_);
    for (std::size_t i = had; i < blocksNeeded; ++i) {
        blocks_[i] = std::make_unique<AnsiString[]>(cellsPerBlock);
    }
    rowCount_ = rowCount;
}

void TStringGrid::setRowCount(int rowCount) {
    rowCount = std::max(rowCount, 1);
    if (rowCount == rowCount_) return;
    GridObserver* observer = notified();
    const int old = rowCount_;
    if (rowCount > old) {
        if (observer) observer->rowsAboutToBeInserted(old, rowCount - 1);
        resizeRows(rowCount);
        if (observer) observer->rowsInserted();
    } else {
        if (observer) observer->rowsAboutToBeRemoved(rowCount, old - 1);
        resizeRows(rowCount);
        if (observer) observer->rowsRemoved();
    }
}

void TStringGrid::setColCount(int colCount) {
    colCount = std::max(colCount, 1);
    if (colCount == colCount_) return;
    GridObserver* observer = notified();
    if (observer) observer->gridAboutToReset();
    const std::vector<Block> oldBlocks = std::move(blocks_);
    const int oldShift = blockShift_;
    const auto oldCols = static_cast<std::size_t>(colCount_);
    const int kept = std::min(colCount, colCount_);
    makeEmpty(colCount, rowCount_);
    for (int row = 0; row < rowCount_; ++row) {
        AnsiString* oldRow =
            &oldBlocks[static_cast<std::size_t>(row >> oldShift)]
                      [static_cast<std::size_t>(row & ((1 << oldShift) - 1)) * oldCols];
        for (int col = 0; col < kept; ++col) cell(col, row) = std::move(oldRow[col]);
    }
    colWidths_.resize(static_cast<std::size_t>(colCount_), kDefaultColWidth);
    if (observer) observer->gridReset();
}

void TStringGrid::setCells(int col, int row, AnsiString text) {
    AnsiString& target = cell(col, row);
    if (target == text) return;
    GridObserver* observer = notified();
    if (observer) observer->cellAboutToChange(col, row);
    target = std::move(text);
    if (observer) observer->cellChanged(col, row);
}

void TStringGrid::setColWidths(int col, int width) {
    if (colWidths_[col] == width) return;
    colWidths_[col] = width;
    if (GridObserver* observer = notified()) observer->columnWidthChanged(col);
}

std::vector<AnsiString> TStringGrid::Cols(int col) const {
    std::vector<AnsiString> texts;
    texts.reserve(static_cast<std::size_t>(rowCount_));
    for (int row = 0; row < rowCount_; ++row) texts.push_back(Cells(col, row));
    return texts;
}

void TStringGrid::setColsText(int col, const AnsiString& text) {
    const std::string& bytes = text.str();
    std::size_t start = 0;
    for (int row = 0; row < rowCount_; ++row) {
        if (start > bytes.size()) {
            setCells(col, row, AnsiString());
            continue;
        }
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::size_t lineEnd = end;
        if (lineEnd > start && bytes[lineEnd - 1] == '\r') --lineEnd;
        setCells(col, row, AnsiString(bytes.substr(start, lineEnd - start)));
        start = end + 1;
    }
}

void TStringGrid::insertRows(int at, int count) {
    at = std::clamp(at, 0, rowCount_);
    if (count <= 0) return;
    GridObserver* observer = notified();
    if (observer) observer->rowsAboutToBeInserted(at, at + count - 1);
    const int old = rowCount_;
    resizeRows(old + count);  // the new rows at the end are empty
    for (int row = old - 1; row >= at; --row) {
        for (int col = 0; col < colCount_; ++col) {
            std::swap(cell(col, row + count), cell(col, row));
        }
    }
    if (observer) observer->rowsInserted();
}

void TStringGrid::deleteRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, rowCount_ - 1);
    if (first > last) return;
    if (first == 0 && last == rowCount_ - 1) {
        // The grid never has fewer than one row: the last one stays, emptied.
        setRowCount(1);
        for (int col = 0; col < colCount_; ++col) setCells(col, 0, AnsiString());
        return;
    }
    GridObserver* observer = notified();
    if (observer) observer->rowsAboutToBeRemoved(first, last);
    const int removed = last - first + 1;
    for (int row = last + 1; row < rowCount_; ++row) {
        for (int col = 0; col < colCount_; ++col) {
            cell(col, row - removed) = std::move(cell(col, row));
        }
    }
    resizeRows(rowCount_ - removed);
    if (observer) observer->rowsRemoved();
}

void TStringGrid::beginUpdate() {
    if (updateDepth_++ == 0 && observer_) observer_->gridAboutToReset();
}

void TStringGrid::endUpdate() {
    if (--updateDepth_ == 0 && observer_) observer_->gridReset();
}
