#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
    // Within an update, the first rows of the grid are to be shown (TStringGrid::showSoFar):
    // the first call of an update ends the reset that began it, showing rows rows; each later
    // one (and the end of the update, with last set) tells that rows were appended after those
    // shown and that the last row shown may have changed, or (rows fewer than shown) that
    // the load began again from fewer rows.
    virtual void gridShownSoFar(int /*rows*/, bool /*last*/) {}
};

// A grid of text cells with at least one row and one column, as the tables see the data
// grid. It holds the cells itself; a view follows it through one GridObserver.
// A cell costs what it holds: eight bytes, and its text's bytes in the grid's own arena when
// they do not fit into those eight (see the private part). Reading a cell never changes the
// grid, so readers on several threads are safe while nobody changes it; a change (any member
// that is not const) must be the only access of its moment.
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

    // The text of the cell at column col and row row, as a text of the caller's own; both
    // must lie inside the grid.
    AnsiString Cells(int col, int row) const { return AnsiString(CellView(col, row)); }
    // The same bytes without a copy: valid until the grid next changes (any member that is
    // not const), which may move or drop them. For loops over many cells.
    std::string_view CellView(int col, int row) const { return textOf(cell(col, row)); }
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
    // Within an update, for a load that shows its first rows while the rest is read: the
    // observer is told of the rows there are now (gridShownSoFar), and the update goes on, its
    // end telling the rows appended since rather than a reset. From the first call until the
    // update ends the grid may only grow at its end and change its last row shown and those
    // after it, or begin again: be cut to fewer rows, those left changed, and grow from there.
    void showSoFar();

    // The bytes the grid keeps for texts longer than a cell holds, live or given up: at most
    // about twice the live ones, once given-up ones pass a megabyte.
    std::size_t arenaBytes() const { return arena_.stored; }

    // Bytes that cells may view instead of holding a copy (a load's: its file's bytes, which
    // the window keeps anyway): a cell viewing them costs its eight bytes alone. The grid
    // shares them while a cell views them. Cells that view bytes given before are given texts
    // of their own first.
    void viewBytes(std::shared_ptr<const std::string> bytes);
    // As setCells, but a text that lies inside the bytes viewed (a view into them) is viewed
    // there rather than copied.
    void setCellsViewing(int col, int row, std::string_view text);
    // Whether the cell views the bytes given to viewBytes.
    bool viewsBytes(int col, int row) const { return cell(col, row).head == kViewing; }

    // The observer must outlive the binding; pass nullptr to unbind.
    void setObserver(GridObserver* observer) { observer_ = observer; }

    static constexpr int kDefaultColWidth = 64;

  private:
    // One cell in eight bytes. A text of up to kInlineBytes bytes stands in the cell itself;
    // a longer one in the arena: a chunk (an index into chunks_), an offset there and a
    // length; a text too long for a shared chunk has a chunk of its own. Every zero byte is
    // the empty cell, so new blocks start empty. Cells are plain values: moving rows copies
    // them, and only release() gives up what a cell held.
    struct Cell {
        unsigned char head = 0;  // the inline length, or kShared or kOwnChunk
        unsigned char rest[7] = {};
    };
    static_assert(sizeof(Cell) == 8);
    static constexpr unsigned char kInlineBytes = 7;
    static constexpr unsigned char kShared = 0x80;
    static constexpr unsigned char kOwnChunk = 0x81;
    static constexpr unsigned char kViewing = 0x82;  // a length and an offset in viewed_
    // Shared chunks grow from kFirstChunkBytes to kChunkBytes, so that a small grid stays
    // small; a text above kSharedTextBytes gets a chunk of its own.
    static constexpr std::size_t kFirstChunkBytes = 4096;
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    static constexpr std::size_t kSharedTextBytes = 0xFFFF;
    // The arena is made anew from the live cells when it holds more given-up bytes than live
    // ones, and at least this many: edits and shrinking then cost at most the live bytes
    // again, and a grid emptied for a new load gives its old texts back at once.
    static constexpr std::size_t kCompactBytes = std::size_t{1} << 20;

    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    // The texts of longer cells. The chunks never move, so a text stays where it was put until
    // the arena is made anew.
    struct Arena {
        std::vector<Chunk> chunks;
        std::size_t current = 0;  // the shared chunk being filled, if used < its size
        std::size_t used = 0;     // bytes used in chunks[current]
        bool open = false;        // whether there is a shared chunk being filled
        std::size_t stored = 0;   // bytes of texts put into the arena, live or given up
        std::size_t live = 0;     // bytes of texts of cells that hold them now
    };

    static constexpr int kBlockCells = 2048;
    using Block = std::unique_ptr<Cell[]>;

    Cell& cell(int col, int row) const {
        const auto inBlock = static_cast<std::size_t>(row & ((1 << blockShift_) - 1));
        return blocks_[static_cast<std::size_t>(row >> blockShift_)]
                      [inBlock * static_cast<std::size_t>(colCount_) +
                       static_cast<std::size_t>(col)];
    }
    std::string_view textOf(const Cell& cell) const;
    // A cell holding text, its bytes (if they do not fit the cell) put into arena.
    static Cell store(Arena& arena, std::string_view text);
    // Gives up what the cell held; it is empty after.
    void release(Cell& cell);
    // Makes the arena anew from the live cells when it holds too many given-up bytes.
    void compactIfWasteful();
    // Makes the grid colCount columns wide and rowCount rows high, every cell empty (the
    // cells there were, if any, are the caller's to release or keep).
    void makeEmpty(int colCount, int rowCount);
    // Sets the row count without telling the observer or making the arena anew: the cells of
    // rows given up are released, new rows are empty.
    void resizeRows(int rowCount);
    GridObserver* notified() const { return updateDepth_ == 0 ? observer_ : nullptr; }

    int colCount_;
    int rowCount_;
    int blockShift_ = 0;
    // The cells are kept row by row in blocks of 2^blockShift_ whole rows (about kBlockCells
    // cells). Growing row by row, as a load does, then never moves the cells already there,
    // and a large grid needs neither one allocation of its whole size nor spare room for
    // doubling: only the last block is partly used. Its cells beyond RowCount are empty.
    std::vector<Block> blocks_;
    Arena arena_;
    std::shared_ptr<const std::string> viewed_;  // while viewing_ > 0, or just given
    std::size_t viewing_ = 0;                    // cells that view viewed_
    std::vector<int> colWidths_;
    GridObserver* observer_ = nullptr;
    int updateDepth_ = 0;
    bool shownSoFar_ = false;  // the observer was told of rows during this update
};

// True when every cell of row is empty: the input row, a row just added (a row outside the
// grid counts as empty too).
bool isEmptyRow(const TStringGrid& grid, int row);
