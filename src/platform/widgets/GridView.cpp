/*
 * Shows a TStringGrid through two layers, the grid's own model and a proxy that sorts and filters,
 * so a row number is either a view row or a grid row and must be converted with proxy_ before it
 * crosses over. Column widths travel both ways between grid and header. Typing, pasting and
 * clearing go through the model, while inserting and deleting rows is done on the grid itself.
 * Methods that insert rows first commit an open edit. When a paste or deletion has changed the
 * rows, keepInputRow restores the empty last row used for input.
 */
#include "platform/widgets/GridView.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "platform/widgets/CellDelegate.h"
#include "platform/widgets/TextCodec.h"

TStringGridView::TStringGridView(QWidget* parent)
    : QTableView(parent),
      model_(std::make_unique<GridModel>(grid_)),
      proxy_(std::make_unique<GridProxy>(*model_)) {
    setModel(proxy_.get());
    setItemDelegate(makeCellDelegate(*this));
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setEditTriggers(NoEditTriggers);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // One height for every row, never measured: that is what keeps large grids fast.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(TStringGrid::kDefaultColWidth);

    connect(model_.get(), &GridModel::widthChanged, this,
            [this](int col, int width) { horizontalHeader()->resizeSection(col, width); });
    // A reset rebuilds the header's sections at their default size.
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { applyWidths(); });
    // Sends header changes back to the grid. The round trip through widthChanged ends by itself,
    // because resizeSection does nothing when the section already has that size.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int /*old*/, int width) {
                if (col < grid_.ColCount()) grid_.setColWidths(col, width);
            });
    applyWidths();
}

TStringGridView::~TStringGridView() {
    // The view lets go of the model before the model and the grid go.
    setModel(nullptr);
}

// Both switches are needed: the triggers decide what opens an editor, while the model's flag is
// also what keyPressEvent, closeEditor and moveCursor consult before Enter or Tab gets its
// spreadsheet meaning.
void TStringGridView::setEditing(bool editing) {
    model_->setEditable(editing);
    setEditTriggers(editing ? (AnyKeyPressed | DoubleClicked | EditKeyPressed | SelectedClicked)
                            : NoEditTriggers);
}

void TStringGridView::goToRow(int gridRow, int col) {
    // gridRow is a grid row and must become a view row first. If that yields no valid index, the
    // current cell, the scroll position and the focus stay as they are.
    const QModelIndex target = model()->index(proxy_->viewRow(gridRow), col);
    if (!target.isValid()) return;
    setCurrentIndex(target);
    scrollTo(target);
    setFocus();
}

void TStringGridView::insertRowAtCurrent() {
    const QModelIndex current = currentIndex();
    // The grid row is worked out before commitEdit writes the open text, while current still
    // matches the view's order. With no current cell the new row goes in at 0.
    const int row = current.isValid() ? proxy_->gridRow(current.row()) : 0;
    commitEdit();
    grid_.insertRows(row, 1);
    goToRow(row, current.isValid() ? current.column() : 0);
}

void TStringGridView::addRowBeforeInputRow() {
    // Committing comes first because text still in the editor may belong to the last row, which
    // then no longer counts as empty. With 5 rows and row 4 empty, the new row becomes 4 and the
    // input row moves to 5; with row 4 filled, row 5 is appended.
    commitEdit();
    const int count = grid_.RowCount();
    if (count > 0 && isEmptyRow(count - 1)) {
        grid_.insertRows(count - 1, 1);
        goToRow(count - 1, 0);
        return;
    }
    // No input row: the new row, at the end, is one.
    grid_.setRowCount(count + 1);
    goToRow(count, 0);
}

// Stops at the first cell with text. A grid without columns counts as empty.
bool TStringGridView::isEmptyRow(int row) const {
    for (int col = 0; col < grid_.ColCount(); ++col) {
        if (!grid_.CellView(col, row).empty()) return false;
    }
    return true;
}

void TStringGridView::setColumnsResizable(bool resizable) {
    resizable_ = resizable;
    // Without tracking, move events arrive only while a button is held, and the cursor could not
    // change when the mouse merely passes over an edge.
    viewport()->setMouseTracking(resizable);
}

int TStringGridView::dividerAt(int x) const {
    constexpr int kReach = 4;  // pixels either side of a column's right edge
    // Goes from right to left so that the rightmost column wins where edges lie close together.
    // With edges at 100 and 108, x = 104 is within reach of both, and the column ending at 108 is
    // returned.
    for (int col = grid_.ColCount() - 1; col >= 0; --col) {
        const int edge = columnViewportPosition(col) + columnWidth(col);
        if (x >= edge - kReach && x <= edge + kReach) return col;
    }
    return -1;
}

int TStringGridView::widthToFit(int col) const {
    // Only the rows in sight: measuring every row of a large table would take seconds.
    const int rows = model()->rowCount();
    if (rows == 0) return 0;
    const int first = std::max(rowAt(0), 0);
    int last = rowAt(viewport()->height() - 1);
    // rowAt gives -1 below the last row, so a short table is measured to its end: 3 rows of 24
    // pixels in a viewport 300 high give last = 2.
    if (last < 0) last = rows - 1;
    int width = 0;
    for (int row = first; row <= last; ++row) {
        width = std::max(width, sizeHintForIndex(model()->index(row, col)).width());
    }
    return width + (showGrid() ? 1 : 0);  // the grid line takes a pixel of the column
}

// Handles the mouse on column edges before the table sees it. Returning true uses the event up, so
// that a drag does not also select cells; whatever is not about an edge falls through to
// QTableView.
bool TStringGridView::viewportEvent(QEvent* event) {
    if (!resizable_) return QTableView::viewportEvent(event);
    // The cast holds only for mouse events, so x may be called only in the mouse cases below.
    const auto x = [event] { return static_cast<QMouseEvent*>(event)->position().toPoint().x(); };
    switch (event->type()) {
        case QEvent::MouseMove:
            if (dragged_ >= 0) {
                // The width is the distance from the column's left edge to the pointer. With the
                // left edge at 128, a pointer at 200 gives 72, and one at 130 gives kMinColWidth,
                // 8.
                grid_.setColWidths(dragged_,
                                   std::max(kMinColWidth, x() - columnViewportPosition(dragged_)));
                return true;
            }
            if (dividerAt(x()) >= 0) {
                viewport()->setCursor(Qt::SplitHCursor);
            } else {
                viewport()->unsetCursor();
            }
            break;
        case QEvent::MouseButtonPress:
            // The condition also starts the drag: dragged_ receives the column found, or -1 when a
            // left press is away from every edge, and then the table handles the press.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                (dragged_ = dividerAt(x())) >= 0) {
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (dragged_ >= 0) {
                dragged_ = -1;
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            // The second press of a double click arrives as this event and not as a press, so it
            // starts no drag.
            if (const int col = dividerAt(x()); col >= 0) {
                emit dividerDoubleClicked(col);
                return true;
            }
            break;
        default:
            break;
    }
    return QTableView::viewportEvent(event);
}

// Shift+Tab usually arrives as Key_Backtab, hence the test for both keys.
bool TStringGridView::leavesGrid(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
           (event.modifiers() & Qt::ControlModifier);
}

void TStringGridView::keyPressEvent(QKeyEvent* event) {
    if (leavesGrid(*event)) {
        // Only Ctrl+Tab without Shift goes forward. Backtab, or Tab with Shift, goes back.
        leaveGrid(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // Covers Enter on a cell that is not being edited. With an editor open, the step down belongs
    // to closeEditor, after the text has been committed.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && model_->isEditable() &&
        state() != EditingState) {
        goDown();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TStringGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The item delegate ends an edit with SubmitModelCache on Enter alone.
    const bool down = hint == QAbstractItemDelegate::SubmitModelCache && model_->isEditable();
    // The base class closes the editor before the current cell moves. NoHint replaces the original
    // hint so that goDown alone decides where to go next.
    QTableView::closeEditor(editor, down ? QAbstractItemDelegate::NoHint : hint);
    if (down) goDown();
}

// Moves in the view's order, so under a sort the cell below need not be in the next grid row. On
// the last row shown nothing happens.
void TStringGridView::goDown() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    const QModelIndex below = model()->index(current.row() + 1, current.column());
    if (!below.isValid()) return;
    setCurrentIndex(below);
    scrollTo(below);
}

QModelIndex TStringGridView::moveCursor(CursorAction cursorAction,
                                        Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    QAbstractItemModel* shown = model();
    // MoveNext is what Tab asks for. The test is on the last cell shown, but the row is added at
    // the grid's end, so its number has to go through viewRow: with 5 grid rows, the new one is
    // grid row 5, wherever the view places it.
    if (cursorAction == MoveNext && model_->isEditable() && current.isValid() &&
        current.row() == shown->rowCount() - 1 && current.column() == shown->columnCount() - 1) {
        grid_.setRowCount(grid_.RowCount() + 1);
        return shown->index(proxy_->viewRow(grid_.RowCount() - 1), 0);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TStringGridView::followHorizontalScroll(TStringGridView& leader) {
    leader_ = &leader;
    connect(leader.horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { takeLeaderRange(); });
    connect(leader.horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
            &QScrollBar::setValue);
    // The signals report only later changes, so the leader's present range and position are taken
    // over at once.
    takeLeaderRange();
}

void TStringGridView::updateGeometries() {
    QTableView::updateGeometries();
    // Our own range is computed from our own width; the leader's may be wider (its vertical
    // scroll bar takes room), and we must be able to go as far as it does.
    if (leader_) takeLeaderRange();
}

// Needed after a reset and at construction, when the header's sections have the default size and
// not the grid's widths.
void TStringGridView::applyWidths() {
    for (int col = 0; col < grid_.ColCount(); ++col) {
        horizontalHeader()->resizeSection(col, grid_.ColWidths(col));
    }
}

// Requires leader_ to be set. The range goes first because setValue clamps to it: with an own
// maximum of 200, a leader at 300 would otherwise be followed only to 200.
void TStringGridView::takeLeaderRange() {
    QScrollBar* own = horizontalScrollBar();
    QScrollBar* lead = leader_->horizontalScrollBar();
    own->setRange(lead->minimum(), lead->maximum());
    own->setValue(lead->value());
}

void TStringGridView::setKeyLists(KeyLists keyLists) { keyLists_ = std::move(keyLists); }

// Does nothing unless an editor is open. The data is written before closing, as the typed text
// lives in the editor, and NoHint keeps the current cell where it is for the callers that insert
// rows next.
void TStringGridView::commitEdit() {
    if (state() != EditingState || !editor_) return;
    QWidget* editor = editor_;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Returns indexes of the view, not of the grid model; callers that change the grid must map them.
// The current cell stands in when nothing is selected.
QModelIndexList TStringGridView::selectedCells() const {
    QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty() && currentIndex().isValid()) cells.push_back(currentIndex());
    return cells;
}

QString TStringGridView::selectedText() const {
    const QModelIndexList cells = selectedCells();
    if (cells.isEmpty()) return {};
    // The block that holds every selected cell; a contiguous selection is that block.
    int top = grid_.RowCount();
    int left = grid_.ColCount();
    int bottom = -1;
    int right = -1;
    for (const QModelIndex& cell : cells) {
        top = std::min(top, cell.row());
        bottom = std::max(bottom, cell.row());
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
    }
    QStringList lines;
    for (int row = top; row <= bottom; ++row) {
        QStringList fields;
        for (int col = left; col <= right; ++col) {
            fields.push_back(model()->index(row, col).data().toString());
        }
        lines.push_back(fields.join('\t'));
    }
    // Each line ends in a newline, the last one too; pasteText drops the empty piece this leaves
    // after splitting.
    return lines.join('\n') + '\n';
}

TStringGridView::PasteResult TStringGridView::pasteText(const QString& text) {
    QStringList lines = text.split('\n');
    for (QString& line : lines) {
        if (line.endsWith('\r')) line.chop(1);
    }
    // Only one empty piece is dropped: "a\n\n" still pastes two lines, the second of which empties
    // its first target cell. An empty text leaves no lines and changes nothing.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();  // the last line's end
    if (lines.isEmpty()) return {};
    QModelIndexList cells = selectionModel()->selectedIndexes();
    // Finds the first cell in reading order among the current and the selected ones. For (2,3) and
    // (4,1) that is (2,3), so pasting starts at column 3 although column 1 is also selected.
    QModelIndex start = currentIndex();
    for (const QModelIndex& cell : cells) {
        if (!start.isValid() || cell.row() < start.row() ||
            (cell.row() == start.row() && cell.column() < start.column())) {
            start = cell;
        }
    }
    // Must be read before anything is written, since the paste may fill that row.
    const bool inputRowBefore = grid_.RowCount() > 0 && isEmptyRow(grid_.RowCount() - 1);
    const int top = start.isValid() ? start.row() : 0;
    const int left = start.isValid() ? start.column() : 0;
    // The lines go to the rows in sight from the current one down, then to new rows at the
    // grid's end.
    std::vector<int> targets;
    // All targets are fixed as grid rows before the first write, because writing can change which
    // rows a sorted or filtered view shows, and where. Five lines pasted at view row 3 of 5 give
    // two existing targets and added = 3; in a grid of 5 rows the new ones are 5, 6 and 7.
    const int shownRows = model()->rowCount();
    for (int i = 0; i < lines.size() && top + i < shownRows; ++i) {
        targets.push_back(proxy_->gridRow(top + i));
    }
    const int added = static_cast<int>(lines.size()) - static_cast<int>(targets.size());
    if (added > 0) {
        const int end = grid_.RowCount();
        grid_.setRowCount(end + added);
        for (int row = end; row < end + added; ++row) targets.push_back(row);
    }
    PasteResult result;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split('\t');
        const int row = targets[static_cast<std::size_t>(i)];
        for (int j = 0; j < fields.size() && left + j < grid_.ColCount(); ++j) {
            QString field = fields[j];
            if (const QString missing = charactersWithoutCode(field); !missing.isEmpty()) {
                for (const QChar c : missing) {
                    // Each character is reported once for the whole paste, however many cells
                    // contained it.
                    if (!result.dropped.contains(c)) result.dropped += c;
                }
                field = withoutCharactersWithoutCode(field);
                ++result.shortened;
            }
            // The index is made on model_ and not on the view's model, because row is a grid row.
            if (!model_->setData(model_->index(row, left + j), field)) {
                if (result.refused++ == 0) result.firstRefused = field;
            }
        }
    }
    // Pasted into the input row, or past the last row: the rows pasted are rows, and there is
    // an empty one after them again.
    if (inputRowBefore || added > 0) keepInputRow();
    return result;
}

void TStringGridView::clearSelectedCells() {
    for (const QModelIndex& cell : selectedCells()) {
        // The selected cells are view indexes, so each is mapped to the grid model before its text
        // is emptied.
        model_->setData(proxy_->mapToSource(cell), QString());
    }
}

void TStringGridView::deleteSelectedRows() {
    std::vector<int> rows;
    for (const QModelIndex& cell : selectedCells()) rows.push_back(proxy_->gridRow(cell.row()));
    if (rows.empty()) return;
    // Several selected cells can share a row, and a sorted view can yield the rows in any order.
    // Sorting and removing duplicates leaves each grid row once, ascending, as the search for runs
    // requires.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, one run of adjacent rows at a time, so the indices below stay valid.
    for (auto last = rows.rbegin(); last != rows.rend();) {
        // first moves towards smaller rows while they are adjacent. Rows 2, 3, 4 and 7 are deleted
        // as 7 to 7, then 2 to 4.
        auto first = last;
        while (std::next(first) != rows.rend() && *std::next(first) == *first - 1) ++first;
        grid_.deleteRows(*first, *last);
        last = std::next(first);
    }
    keepInputRow();
}

void TStringGridView::keepInputRow() {
    const int end = grid_.RowCount() - 1;
    // end is the last row's index, so end + 2 is one row more than now: 5 rows with row 4 filled
    // become 6. A grid without rows is left alone.
    if (end >= 0 && !isEmptyRow(end)) grid_.setRowCount(end + 2);
}
