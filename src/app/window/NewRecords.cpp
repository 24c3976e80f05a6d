/*
 * Offers the next free number to new rows of a number-keyed table, and leads from a reference that
 * names nothing to a new record and back again. nextNumber works from two cached maxima: model
 * signals drop the grid's, and a different key index object replaces the file's. Creating a
 * referenced record spans several events: createReferenced notes an Origin and switches tables,
 * tableSaved looks for the key in the file's index, and goBack restores the noted state. origin_
 * carries the way back between these steps, so whatever resets it cancels the return.
 */
#include "app/window/NewRecords.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/TableSession.h"
#include "app/window/parts/Command.h"
#include "app/window/parts/StatusLine.h"
#include "platform/SysUtils.h"
#include "platform/widgets/TextCodec.h"
#include "storage/CellRules.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(NewRecords)
};

// Matches by address, not by content. The -1 for a table without a selector item makes
// updateCreate withhold the offer.
int choiceOf(const TableInfo* table) {
    for (int k = 0; k < kTableCount; ++k) {
        if (tableChoice(k).table == table) return k;
    }
    return -1;
}

}  // namespace

NewRecords::NewRecords(TStringGridView& table, TableSession& session, StatusLine& status)
    : table_(table), session_(session), status_(status) {
    // The shortcut context takes in the grid's child widgets, so the command can arrive while a
    // cell editor is open; createReferenced therefore commits the edit first.
    create_ = commandOn(table_, Text::tr("Со&здать запись"),
                        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
                        Qt::WidgetWithChildrenShortcut, *this, [this] { createReferenced(); });
    create_->setEnabled(false);

    GridModel& model = table_.gridModel();
    connect(&table_, &TStringGridView::cellTyped, this,
            [this](int col, int row) { cellTyped(col, row); });
    // A changed key cell may have held the largest number; the next look counts again.
    connect(&model, &GridModel::cellChanging, this, [this](int col, int /*row*/) {
        if (col == numberKeyColumn()) gridLargest_.reset();
        updateCreate();
    });
    connect(&model, &QAbstractItemModel::dataChanged, this, [this] { updateCreate(); });
    // The removed rows may have held the largest number.
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this] { gridLargest_.reset(); });
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        gridLargest_.reset();
        updateCreate();
    });
    connect(table_.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { updateCreate(); });
    // The flag is ignored: whether the record reached the file is asked of the key index in
    // tableSaved.
    connect(&session_, &TableSession::saved, this, [this](int k, bool) { tableSaved(k); });
    connect(&session_, &TableSession::entered, this, [this](int k) {
        gridLargest_.reset();
        // A table chosen by hand meanwhile: the way back is the clerk's own.
        if (origin_ && !returning_ && k != origin_->target) origin_.reset();
        updateCreate();
    });
}

// Returns -1 for no table, no key column or a key of another kind. No real column equals -1, so
// callers can compare a column with the result directly.
int NewRecords::numberKeyColumn() const {
    const int k = session_.shown();
    if (k < 0) return -1;
    const TableInfo& table = *tableChoice(k).table;
    if (table.keyColumn < 0 || table.kindOf(table.keyColumn) != ColumnKind::KeyNumber) return -1;
    return table.keyColumn;
}

// A cell of blanks counts as filled here, though callers trim the key cell. With col -1 no column
// is left out, so the question becomes whether the whole row is empty.
bool NewRecords::emptyApartFrom(int row, int col) const {
    const TStringGrid& grid = table_.grid();
    for (int c = 0; c < grid.ColCount(); ++c) {
        if (c != col && !grid.CellView(c, row).empty()) return false;
    }
    return true;
}

// With 3 and 7 in the grid and 3 and 12 in the file the result is 13; with no numbers in either it
// is 1. Texts that do not parse as numbers are passed over.
std::optional<std::uint32_t> NewRecords::nextNumber() const {
    const int key = numberKeyColumn();
    if (key < 0) return std::nullopt;
    const TStringGrid& grid = table_.grid();
    if (!gridLargest_) {
        std::uint64_t largest = 0;
        // Grid rows, not the view's: a number in a row hidden by a filter counts too.
        for (int row = 0; row < grid.RowCount(); ++row) {
            if (const auto number = parseNumber(grid.Cells(key, row))) {
                largest = std::max<std::uint64_t>(largest, *number);
            }
        }
        gridLargest_ = largest;
    }
    // The file's own index, kept between loads and saves: read once per reading of the file.
    std::shared_ptr<const KeyIndex> index = sharedKeyIndexOf(*tableChoice(session_.shown()).table);
    // Comparing pointers is enough because fileIndex_ keeps the old index alive, so a new one
    // cannot take its address.
    if (index != fileIndex_) {
        fileIndex_ = std::move(index);
        fileLargest_ = 0;
        fileIndex_->forEachKey([this](std::string_view text) {
            if (const auto number = parseNumber(AnsiString(text))) {
                fileLargest_ = std::max<std::uint64_t>(fileLargest_, *number);
            }
        });
    }
    // Added in 64 bits, so a largest number of 4294967295 gives 4294967296 and is turned down
    // below instead of wrapping to 0.
    const std::uint64_t next = std::max(*gridLargest_, fileLargest_) + 1;
    if (next > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(next);
}

// The row is checked before emptyApartFrom reads it, and nextNumber comes last because it may scan
// the whole grid and the file's index.
QString NewRecords::offeredNumber(int col, int row, const AnsiString& text) const {
    if (col != numberKeyColumn() || !Trim(text).IsEmpty()) return {};
    if (row < 0 || row >= table_.grid().RowCount() || !emptyApartFrom(row, col)) return {};
    const std::optional<std::uint32_t> next = nextNumber();
    return next ? QString::number(*next) : QString();
}

void NewRecords::cellTyped(int col, int row) {
    const int key = numberKeyColumn();
    if (key < 0 || col == key || table_.grid().CellView(col, row).empty()) return;
    // Only the cell just typed holds anything: the row has just become one.
    if (!Trim(table_.grid().Cells(key, row)).IsEmpty() || !emptyApartFrom(row, col)) return;
    const std::optional<std::uint32_t> next = nextNumber();
    // With the numbers used up, the typed cell stays and the key is left empty.
    if (!next) return;
    // Straight into the grid, within the edit's own undo step.
    table_.grid().setCells(key, row, showNumber(*next));
}

// The reference is looked up by the current column; the row must go through the proxy, since a
// sort or filter makes view rows differ from grid rows.
void NewRecords::updateCreate() {
    const QModelIndex current = table_.currentIndex();
    const int k = session_.shown();
    const TableChoice::Reference* reference = nullptr;
    AnsiString key;
    if (current.isValid() && k >= 0) {
        reference = tableChoice(k).referenceAt(current.column());
        const int row = table_.gridProxy().gridRow(current.row());
        if (reference && row >= 0) key = Trim(table_.grid().Cells(current.column(), row));
    }
    const int target = reference ? choiceOf(reference->table) : -1;
    // The order matters: target >= 0 proves that reference is set before it is used, and an index
    // still being read ends the test before keyIndexOf is asked, as it is not yet known whether
    // the key exists.
    const bool offered = target >= 0 && !key.IsEmpty() && reference->table->keyColumn >= 0 &&
                         !keyIndexBeingRead(*reference->table) &&
                         !keyIndexOf(*reference->table).resolves(key);
    create_->setEnabled(offered);
    create_->setText(
        offered ? Text::tr("Со&здать %1 %2").arg(recordText(tableChoice(target)), toQString(key))
                : Text::tr("Со&здать запись"));
}

// The commit can change the very key the offer was made for, so the offer is worked out again.
// Once the command is still enabled, the reference, the target and a nonempty key are certain and
// need no further test.
void NewRecords::createReferenced() {
    table_.commitEdit();
    updateCreate();
    if (!create_->isEnabled()) return;
    const QModelIndex current = table_.currentIndex();
    const int col = current.column();
    const int row = table_.gridProxy().gridRow(current.row());
    const int from = session_.shown();
    const TableChoice::Reference* reference = tableChoice(from).referenceAt(col);
    const int target = choiceOf(reference->table);
    const AnsiString key = Trim(table_.grid().Cells(col, row));
    // Taken before the switch: afterwards the session and the grid describe the target table.
    Origin origin{session_.state(), row, col, target, key};
    session_.choose(target);
    // The switch may not have happened; origin_ is set only past this point, so no way back is
    // noted for a table never left.
    if (session_.shown() != target) return;
    origin_ = std::move(origin);

    // The new record goes into the input row, as if typed there; a new input row follows.
    TStringGrid& grid = table_.grid();
    // With 5 rows and the last one empty, row 4 is used and the grid ends with 6 rows; with the
    // last one filled, row 5 is added and the grid ends with 7.
    if (grid.RowCount() == 0 || !emptyApartFrom(grid.RowCount() - 1, -1)) {
        grid.setRowCount(grid.RowCount() + 1);
    }
    const int added = grid.RowCount() - 1;
    const int keyColumn = reference->table->keyColumn;
    GridModel& model = table_.gridModel();
    model.setData(model.index(added, keyColumn), toQString(key));
    grid.setRowCount(grid.RowCount() + 1);
    // The key is already filled in, so the cursor goes to the column after it, or stays on the key
    // if that is the last column.
    table_.goToRow(added, keyColumn + 1 < grid.ColCount() ? keyColumn + 1 : keyColumn);
    status_.setMessage(Text::tr("Новая запись «%1»: заполните строку и сохраните "
                                "(Ctrl+S) — окно вернётся к таблице «%2».")
                           .arg(toQString(key), itemText(tableChoice(from))));
}

// A save that did not write the key leaves origin_ in place, so a later save can still lead back.
void NewRecords::tableSaved(int k) {
    if (!origin_ || k != origin_->target) return;
    // Only once the file holds the record; a save that left its row out keeps the clerk here.
    if (!keyIndexOf(*tableChoice(k).table).resolves(origin_->key)) return;
    // After the save has said what it did: it still reports on the grid it wrote.
    QTimer::singleShot(0, this, [this] { goBack(); });
}

// Checked again because this runs a turn after the save: another table may be shown by now, or an
// earlier queued call may have used up origin_.
void NewRecords::goBack() {
    if (!origin_ || session_.shown() != origin_->target) return;
    Origin origin = std::move(*origin_);
    origin_.reset();
    // The target table's state is taken before show replaces it, then pushed as a step of its own,
    // so that undo can lead back to the new record.
    TableState left = session_.state();
    returning_ = true;
    session_.show(origin.left);
    returning_ = false;
    session_.pushShown(Text::tr("возврат к таблице"), std::move(left));
    // Only after show, as the row and column belong to the restored table.
    table_.goToRow(origin.row, origin.col);
    status_.setMessage(Text::tr("Запись «%1» сохранена; снова таблица «%2», строка %3.")
                           .arg(toQString(origin.key), itemText(tableChoice(origin.left.table)))
                           .arg(origin.row + 1));
}
