#pragma once

#include <memory>
#include <vector>

#include "platform/AnsiString.h"

class TStringGrid;

// Follows the changes of one grid, so that a view can show it without copying its cells.
// The grid calls the "about to" member before it changes and the other one after.
class GridObserver {
  public:
    virtual ~GridObserver() = default;
    // Anything may change: row and column counts, every cell.
    virtual void gridAboutToReset() {}
    virtual void gridReset() {}
    // Rows first..last (inclusive) are inserted (the rows from first on move down by their
    // count) or removed, anywhere in the grid.
    virtual void rowsAboutToBeInserted(int /*first*/, int /*last*/) {}
    virtual void rowsInserted() {}
    virtual void rowsAboutToBeRemoved(int /*first*/, int /*last*/) {}
    virtual void rowsRemoved() {}
    // The cell's text is about to change; it still holds the old text.
    virtual void cellAboutToChange(int /*col*/, int /*row*/) {}
    virtual void cellChanged(int /*col*/, int /*row*/) {}
    virtual void columnWidthChanged(int /*col*/) {}
};

// A grid of text cells with at least one row and one column, as the tables see the data
// grid. It holds the cells itself; a view follows it through one GridObserver.
class TStringGrid {
  public:
    TStringGrid(int colCount = 5, int rowCount = 5);
    TStringGrid(const TStringGrid&) = delete;
    TStringGrid& operator=(const TStringGrid&) = delete;

    int RowCount() const { return rowCount_; }
    // Rows beyond the new count are dropped; new rows are empty. Counts below 1 leave one row.
    void setRowCount(int rowCount);

    int ColCount() const { return colCount_; }
    // Cells of kept columns keep their texts; new columns are empty. Counts below 1 leave one.
    void setColCount(int colCount);

    // The text of the cell at column col and row row; both must lie inside the grid.
    const AnsiString& Cells(int col, int row) const { return cell(col, row); }
    void setCells(int col, int row, AnsiString text);

    int ColWidths(int col) const { return colWidths_[col]; }
    void setColWidths(int col, int width);

    // The texts of one column, row 0 first.
    std::vector<AnsiString> Cols(int col) const;
    // Replaces the texts of one column with the lines of text, row 0 first; rows without a
    // line become empty and lines without a row are ignored.
    void setColsText(int col, const AnsiString& text);

    // Inserts count empty rows before row at (0 <= at <= RowCount(); RowCount() appends).
    void insertRows(int at, int count);
    // Removes rows first..last (inclusive); at least one row always remains.
    void deleteRows(int first, int last);

    // Between these two calls the observer hears nothing but one reset at the end, so that
    // loading many rows does not notify each of them.
    void beginUpdate();
    void endUpdate();

    // The observer must outlive the binding; pass nullptr to unbind.
    void setObserver(GridObserver* observer) { observer_ = observer; }

    static constexpr int kDefaultColWidth = 64;

  private:
    // The cells are kept row by row in blocks of 2^blockShift_ whole rows (about kBlockCells
    // cells). Growing row by row, as a load does, then never moves the cells already there,
    // and a large grid needs neither one allocation of its whole size nor spare room for
    // doubling: only the last block is partly used. Its cells beyond RowCount are empty.
    static constexpr int kBlockCells = 2048;
    using Block = std::unique_ptr<AnsiString[]>;

    AnsiString& cell(int col, int row) const {
        const auto inBlock = static_cast<std::size_t>(row & ((1 << blockShift_) - 1));
        return blocks_[static_cast<std::size_t>(row >> blockShift_)]
                      [inBlock * static_cast<std::size_t>(colCount_) +
                       static_cast<std::size_t>(col)];
    }
    // Makes the grid colCount columns wide and rowCount rows high, every cell empty.
    void makeEmpty(int colCount, int rowCount);
    // Sets the row count without telling the observer: the cells of rows given up are
    // emptied or dropped, new rows are empty.
    void resizeRows(int rowCount);
    GridObserver* notified() const { return updateDepth_ == 0 ? observer_ : nullptr; }

    int colCount_;
    int rowCount_;
    int blockShift_ = 0;
    std::vector<Block> blocks_;
    std::vector<int> colWidths_;
    GridObserver* observer_ = nullptr;
    int updateDepth_ = 0;
};
