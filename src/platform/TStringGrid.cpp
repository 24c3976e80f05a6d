/*
 * Keeps a grid's texts in small fixed-size cells, laid out in blocks of rows. A short text lies in
 * the cell itself; a longer one lies in the arena, or in a buffer given to viewBytes, and the cell
 * holds only its place, which textOf reads back. Changes go through release and store, which keep
 * the counts of live bytes and viewing cells, and compactIfWasteful then rebuilds an arena that is
 * mostly dead text. An observer is told before and after a change, and an outer beginUpdate and
 * endUpdate frame many changes as one.
 */
#include "platform/TStringGrid.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {
// A shared cell's place in its seven bytes: the length (16 bits), the chunk (20 bits) and the
// offset in it (20 bits), least significant byte first.
constexpr int kChunkShift = 16;
// 16 bits of length and 20 of chunk lie below; with the offset's 20 they fill the 56 bits of seven
// bytes.
constexpr int kOffsetShift = 36;
constexpr std::uint64_t kChunkLimit = std::uint64_t{1} << 20;
// A viewing cell's: the length (16 bits) and the offset in the bytes viewed (40 bits).
constexpr int kViewedOffsetShift = 16;
constexpr std::uint64_t kViewedLimit = std::uint64_t{1} << 40;

// Goes from the last byte down, so that rest[0] ends up lowest: 0x2C, 0x01 and five zeros give
// 300.
std::uint64_t packedOf(const unsigned char (&rest)[7]) {
    std::uint64_t value = 0;
    for (int i = 6; i >= 0; --i) value = (value << 8) | rest[i];
    return value;
}
// The reverse of packedOf. Bits above the 56th are lost, so callers keep each part within its
// limit beforehand.
void pack(unsigned char (&rest)[7], std::uint64_t value) {
    for (unsigned char& byte : rest) {
        byte = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}
}  // namespace

// The view of a short text points into the cell itself, so it lasts only while that cell stays in
// place and unchanged.
std::string_view TStringGrid::textOf(const Cell& cell) const {
    if (cell.head <= kInlineBytes) {
        return {reinterpret_cast<const char*>(cell.rest), cell.head};
    }
    const std::uint64_t place = packedOf(cell.rest);
    if (cell.head == kViewing) {
        return {viewed_->data() + (place >> kViewedOffsetShift),
                static_cast<std::size_t>(place & 0xFFFF)};
    }
    const Chunk& chunk = arena_.chunks[static_cast<std::size_t>((place >> kChunkShift) &
                                                                (kChunkLimit - 1))];
    // Such a cell packs no length, since its text may exceed 16 bits; the chunk's size is the
    // length.
    if (cell.head == kOwnChunk) return {chunk.bytes.get(), chunk.size};
    return {chunk.bytes.get() + (place >> kOffsetShift), static_cast<std::size_t>(place & 0xFFFF)};
}

// Gives a new cell for text and leaves the old one alone: the caller releases that first where its
// bytes are still counted.
TStringGrid::Cell TStringGrid::store(Arena& arena, std::string_view text) {
    Cell cell;
    if (text.size() <= kInlineBytes) {
        cell.head = static_cast<unsigned char>(text.size());
        if (!text.empty()) std::memcpy(cell.rest, text.data(), text.size());
        return cell;
    }
    if (arena.chunks.size() >= kChunkLimit) throw std::length_error("the grid's texts are too many");
    if (text.size() > kSharedTextBytes) {
        Chunk own{std::make_unique_for_overwrite<char[]>(text.size()), text.size()};
        std::memcpy(own.bytes.get(), text.data(), text.size());
        cell.head = kOwnChunk;
        pack(cell.rest, std::uint64_t{arena.chunks.size()} << kChunkShift);
        // arena.current stays as it is, so the open shared chunk goes on taking short texts after
        // this one.
        arena.chunks.push_back(std::move(own));
    } else {
        if (!arena.open || arena.used + text.size() > arena.chunks[arena.current].size) {
            // Each shared chunk twice the last, up to kChunkBytes, and room for the text.
            std::size_t size = kFirstChunkBytes;
            // After a shared chunk of 4096 bytes comes one of 8192, unless kChunkBytes is lower.
            if (arena.open) size = std::min(kChunkBytes, 2 * arena.chunks[arena.current].size);
            size = std::max(size, text.size());
            arena.current = arena.chunks.size();
            arena.chunks.push_back({std::make_unique_for_overwrite<char[]>(size), size});
            arena.used = 0;
            arena.open = true;
        }
        std::memcpy(arena.chunks[arena.current].bytes.get() + arena.used, text.data(), text.size());
        cell.head = kShared;
        pack(cell.rest, std::uint64_t{text.size()} |
                            (std::uint64_t{arena.current} << kChunkShift) |
                            (std::uint64_t{arena.used} << kOffsetShift));
        arena.used += text.size();
    }
    // Counts bytes of texts, not of chunks: the unused tail of a chunk is not taken for waste.
    // stored only grows until a compaction, while release lowers live.
    arena.stored += text.size();
    arena.live += text.size();
    return cell;
}

// Arena bytes are only counted off here; their memory goes with a compaction. The emptied cell can
// be released again without being counted twice.
void TStringGrid::release(Cell& cell) {
    if (cell.head == kViewing) {
        if (--viewing_ == 0) viewed_.reset();
    } else if (cell.head > kInlineBytes) {
        arena_.live -= textOf(cell).size();
    }
    cell = Cell{};
}

// Cells still viewing the former bytes get copies in the arena before those bytes are let go.
// Their texts stay the same, so no observer is told.
void TStringGrid::viewBytes(std::shared_ptr<const std::string> bytes) {
    if (viewing_ > 0) {
        for (int row = 0; row < rowCount_; ++row) {
            for (int col = 0; col < colCount_; ++col) {
                Cell& viewing = cell(col, row);
                if (viewing.head == kViewing) viewing = store(arena_, textOf(viewing));
            }
        }
        viewing_ = 0;
    }
    viewed_ = std::move(bytes);
}

void TStringGrid::setCellsViewing(int col, int row, std::string_view text) {
    const char* const begin = viewed_ ? viewed_->data() : nullptr;
    // Viewing needs a text that lies wholly inside the viewed bytes and whose length and offset
    // fit their bits. Others are copied, as are texts short enough for the cell itself.
    if (begin == nullptr || text.size() <= kInlineBytes || text.size() > 0xFFFF ||
        text.data() < begin || text.data() + text.size() > begin + viewed_->size() ||
        static_cast<std::uint64_t>(text.data() - begin) >= kViewedLimit) {
        setCells(col, row, AnsiString(text));
        return;
    }
    if (CellView(col, row) == text) return;
    GridObserver* observer = notified();
    if (observer) observer->cellAboutToChange(col, row);
    Cell& target = cell(col, row);
    // Viewing first: releasing the last cell that viewed the bytes would let them go.
    ++viewing_;
    release(target);
    target.head = kViewing;
    // A text of 20 bytes at offset 1000 packs as 1000 * 65536 + 20 = 65536020.
    pack(target.rest, std::uint64_t{text.size()} |
                          (static_cast<std::uint64_t>(text.data() - begin) << kViewedOffsetShift));
    compactIfWasteful();
    if (observer) observer->cellChanged(col, row);
}

void TStringGrid::compactIfWasteful() {
    const std::size_t wasted = arena_.stored - arena_.live;
    // Copies only when more is dead than alive, so a compaction moves fewer bytes than it frees.
    // With 10 MB stored, 6 live are left alone; 4 live are copied once 6 MB reaches kCompactBytes.
    if (wasted < kCompactBytes || wasted <= arena_.live) return;
    Arena fresh;
    for (int row = 0; row < rowCount_; ++row) {
        for (int col = 0; col < colCount_; ++col) {
            Cell& kept = cell(col, row);
            // The other cells have nothing in the arena and stay as they are.
            if (kept.head > kInlineBytes && kept.head != kViewing)
                kept = store(fresh, textOf(kept));
        }
    }
    // The old chunks go here, and with them the target of any view of an arena text taken earlier.
    arena_ = std::move(fresh);
}

TStringGrid::TStringGrid(int colCount, int rowCount)
    : colCount_(std::max(colCount, 1)),
      rowCount_(std::max(rowCount, 1)),
      colWidths_(static_cast<std::size_t>(colCount_), kDefaultColWidth) {
    const int rows = rowCount_;
    makeEmpty(colCount_, rows);
}

// Drops the blocks without releasing their cells, so a caller with texts in them must take the
// blocks away first, as setColCount does.
void TStringGrid::makeEmpty(int colCount, int rowCount) {
    colCount_ = colCount;
    // Finds the largest power of two of rows whose cells fit kBlockCells, or one row if even two
    // do not fit. Were kBlockCells 4096, 10 columns would give 256 rows, since 512 would need 5120
    // cells.
    blockShift_ = 0;
    while ((std::int64_t{2} << blockShift_) * colCount_ <= kBlockCells) ++blockShift_;
    blocks_.clear();
    // With no rows counted, resizeRows does not reach for cells in the blocks just cleared.
    rowCount_ = 0;
    resizeRows(rowCount);
}

void TStringGrid::resizeRows(int rowCount) {
    const int blockRows = 1 << blockShift_;
    // Rounded up: 300 rows in blocks of 256 need 555 / 256 = 2 blocks.
    const auto blocksNeeded = static_cast<std::size_t>((rowCount + blockRows - 1) / blockRows);
    // Rows given up are released, so that rows added later start empty and the arena knows
    // what is left.
    for (int row = rowCount; row < rowCount_; ++row) {
        for (int col = 0; col < colCount_; ++col) release(cell(col, row));
    }
    const std::size_t had = blocks_.size();
    blocks_.resize(blocksNeeded);
    const auto cellsPerBlock =
        static_cast<std::size_t>(blockRows) * static_cast<std::size_t>(colCount_);
    for (std::size_t i = had; i < blocksNeeded; ++i) {
        blocks_[i] = std::make_unique<Cell[]>(cellsPerBlock);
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
        // Only losing rows can leave dead texts, so growing skips this.
        compactIfWasteful();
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
    const int oldCols = colCount_;
    const int kept = std::min(colCount, colCount_);
    // rowCount_ goes in by value, so makeEmpty can zero the member and still restore the count.
    makeEmpty(colCount, rowCount_);
    for (int row = 0; row < rowCount_; ++row) {
        // With a shift of 8, row 300 is row 44 of block 1.
        Cell* oldRow =
            &oldBlocks[static_cast<std::size_t>(row >> oldShift)]
                      [static_cast<std::size_t>(row & ((1 << oldShift) - 1)) *
                       static_cast<std::size_t>(oldCols)];
        // Only the cell is copied; its text stays where it is and now belongs to the new cell. So
        // the old one must not be released, unlike those of the dropped columns.
        for (int col = 0; col < kept; ++col) cell(col, row) = oldRow[col];
        for (int col = kept; col < oldCols; ++col) release(oldRow[col]);
    }
    colWidths_.resize(static_cast<std::size_t>(colCount_), kDefaultColWidth);
    compactIfWasteful();
    if (observer) observer->gridReset();
}

void TStringGrid::setCells(int col, int row, AnsiString text) {
    // An equal text changes nothing and tells nobody; a viewing cell goes on viewing.
    if (CellView(col, row) == text.str()) return;
    GridObserver* observer = notified();
    if (observer) observer->cellAboutToChange(col, row);
    Cell& target = cell(col, row);
    // text is this method's own copy, so it outlasts the viewed bytes if this release lets them
    // go.
    release(target);
    target = store(arena_, text.str());
    compactIfWasteful();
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
    for (int row = 0; row < rowCount_; ++row) texts.emplace_back(CellView(col, row));
    return texts;
}

// One line per row, ended by "\n" or "\r\n". "a\r\nb" over three rows gives "a", "b" and an empty
// cell; lines beyond the last row are ignored.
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
    // at equal to the row count appends.
    at = std::clamp(at, 0, rowCount_);
    if (count <= 0) return;
    GridObserver* observer = notified();
    if (observer) observer->rowsAboutToBeInserted(at, at + count - 1);
    const int old = rowCount_;
    resizeRows(old + count);  // the new rows at the end are empty
    // From the bottom up, so that each row swaps with one already empty. Inserting 2 rows at 1
    // into 5 moves 4 to 6, 3 to 5, 2 to 4 and 1 to 3, leaving 1 and 2 empty.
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
    for (int row = first; row <= last; ++row) {
        for (int col = 0; col < colCount_; ++col) release(cell(col, row));
    }
    // Upwards in order, onto cells already released or copied. Deleting rows 1 to 2 of 6 moves 3,
    // 4 and 5 to 1, 2 and 3; rows 4 and 5 are then blanked and cut off.
    for (int row = last + 1; row < rowCount_; ++row) {
        for (int col = 0; col < colCount_; ++col) cell(col, row - removed) = cell(col, row);
    }
    // The last rows were copied up: emptied, not released, their texts live on above.
    for (int row = rowCount_ - removed; row < rowCount_; ++row) {
        for (int col = 0; col < colCount_; ++col) cell(col, row) = Cell{};
    }
    resizeRows(rowCount_ - removed);
    compactIfWasteful();
    if (observer) observer->rowsRemoved();
}

void TStringGrid::beginUpdate() {
    // Calls nest: only the outermost tells the observer, and each needs its endUpdate.
    if (updateDepth_++ == 0 && observer_) observer_->gridAboutToReset();
}

void TStringGrid::endUpdate() {
    if (--updateDepth_ != 0) return;
    // Cleared even without an observer, so that the next update starts with nothing shown.
    const bool shown = std::exchange(shownSoFar_, false);
    if (!observer_) return;
    if (shown) {
        // Once parts were shown, a last call with true closes the update in place of gridReset.
        observer_->gridShownSoFar(rowCount_, true);
    } else {
        observer_->gridReset();
    }
}

void TStringGrid::showSoFar() {
    if (updateDepth_ == 0) return;
    shownSoFar_ = true;
    if (observer_) observer_->gridShownSoFar(rowCount_, false);
}

bool isEmptyRow(const TStringGrid& grid, int row) {
    // A row outside the grid counts as empty, so callers may ask past either end.
    if (row < 0 || row >= grid.RowCount()) return true;
    for (int col = 0; col < grid.ColCount(); ++col) {
        if (!grid.CellView(col, row).empty()) return false;
    }
    return true;
}
