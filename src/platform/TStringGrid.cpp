#include "platform/TStringGrid.h"

#include <algorithm>

TStringGrid::TStringGrid(int colCount, int rowCount)
    : colCount_(std::max(colCount, 1)),
      rowCount_(std::max(rowCount, 1)),
      cells_(static_cast<std::size_t>(colCount_) * static_cast<std::size_t>(rowCount_)),
      colWidths_(static_cast<std::size_t>(colCount_), kDefaultColWidth) {}

void TStringGrid::setRowCount(int rowCount) {
    rowCount = std::max(rowCount, 1);
    if (rowCount == rowCount_) return;
    GridObserver* observer = notified();
    const int old = rowCount_;
    if (rowCount > old) {
        if (observer) observer->rowsAboutToBeInserted(old, rowCount - 1);
        rowCount_ = rowCount;
        cells_.resize(index(0, rowCount_));
        if (observer) observer->rowsInserted();
    } else {
        if (observer) observer->rowsAboutToBeRemoved(rowCount, old - 1);
        rowCount_ = rowCount;
        cells_.resize(index(0, rowCount_));
        if (observer) observer->rowsRemoved();
    }
}

void TStringGrid::setColCount(int colCount) {
    colCount = std::max(colCount, 1);
    if (colCount == colCount_) return;
    GridObserver* observer = notified();
    if (observer) observer->gridAboutToReset();
    std::vector<AnsiString> cells(static_cast<std::size_t>(colCount) *
                                  static_cast<std::size_t>(rowCount_));
    const int kept = std::min(colCount, colCount_);
    for (int row = 0; row < rowCount_; ++row) {
        for (int col = 0; col < kept; ++col) {
            cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(colCount) +
                  static_cast<std::size_t>(col)] = std::move(cells_[index(col, row)]);
        }
    }
    cells_ = std::move(cells);
    colCount_ = colCount;
    colWidths_.resize(static_cast<std::size_t>(colCount_), kDefaultColWidth);
    if (observer) observer->gridReset();
}

void TStringGrid::setCells(int col, int row, AnsiString text) {
    AnsiString& cell = cells_[index(col, row)];
    if (cell == text) return;
    cell = std::move(text);
    if (GridObserver* observer = notified()) observer->cellChanged(col, row);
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
    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(index(0, first)),
                 cells_.begin() + static_cast<std::ptrdiff_t>(index(0, last + 1)));
    rowCount_ -= last - first + 1;
    if (observer) observer->rowsRemoved();
}

void TStringGrid::beginUpdate() {
    if (updateDepth_++ == 0 && observer_) observer_->gridAboutToReset();
}

void TStringGrid::endUpdate() {
    if (--updateDepth_ == 0 && observer_) observer_->gridReset();
}
