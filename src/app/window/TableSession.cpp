#include "app/window/TableSession.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <optional>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/KeyReferences.h"
#include "app/window/SaveReview.h"
#include "app/window/parts/EditTracker.h"
#include "app/window/parts/LockWait.h"
#include "app/window/parts/LongWork.h"
#include "app/window/parts/SavedRows.h"
#include "app/window/parts/ShownLoad.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/StatusReport.h"
#include "platform/widgets/TextCodec.h"
#include "storage/AtomicFile.h"
#include "storage/RecordStream.h"
#include "storage/RecoveryFile.h"
#include "storage/RegistryPlace.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(TableSession)
};

// Holds the data grid's notifications for the length of a load, so that the view sees one
// reset instead of one insertion per record, also when the loader throws.
class GridUpdate {
  public:
    explicit GridUpdate(TStringGrid& grid) : grid_(grid) { grid_.beginUpdate(); }
    ~GridUpdate() { grid_.endUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

  private:
    TStringGrid& grid_;
};

// The columns of a table that hold a flag, shown as check boxes.
std::vector<int> flagColumns(const TableInfo& table) {
    std::vector<int> flags;
    for (int col = 0; col < table.columnCount(); ++col) {
        if (table.kindOf(col) == ColumnKind::Flag) flags.push_back(col);
    }
    return flags;
}

// Where the rows of grid, just saved, come from in a load of the file written: the rows
// written are its records in order; rows left out blank are rows of their own; rows left out
// unsaved are no clean rows at all.
std::vector<GridEdits::Run> savedLayout(const TStringGrid& grid, const SaveOutcome& outcome,
                                        const std::vector<int>& unsaved) {
    std::vector<int> leftOut;
    for (const LeftOutRow& row : outcome.leftOut) leftOut.push_back(row.row);
    std::sort(leftOut.begin(), leftOut.end());
    std::vector<GridEdits::Run> runs;
    int record = 0;
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (std::binary_search(unsaved.begin(), unsaved.end(), row)) continue;
        const bool written = !std::binary_search(leftOut.begin(), leftOut.end(), row);
        const int from = written ? record++ : -1;
        if (!runs.empty() &&
            (from < 0 ? runs.back().from < 0
                      : runs.back().from >= 0 && runs.back().from + runs.back().count == from)) {
            ++runs.back().count;
        } else {
            runs.push_back({from, 1});
        }
    }
    return runs;
}

}  // namespace

TableSession::TableSession(const Parts& parts)
    : window_(parts.window),
      head_(parts.head),
      table_(parts.table),
      selector_(parts.selector),
      undo_(parts.undo),
      status_(parts.status),
      tracker_(new EditTracker(parts.table, [this](bool) { showModified(); })),
      recorder_(new GridEditRecorder(parts.table, parts.undo)),
      review_(std::make_unique<SaveReview>(parts.window, parts.table, parts.status)) {
    connect(&undo_, &QUndoStack::indexChanged, this, [this] { showModified(); });
}

// The tracker lives on the data grid, which outlives this: it must not call back.
TableSession::~TableSession() { delete tracker_; }

void TableSession::loadChosen() {
    if (load_) {
        // Chosen while another load goes on, from an event handled inside it: that load stops
        // and this one takes its place there (loads never nest).
        if (selector_.ItemIndex() != shown_) load_->stop();
        return;
    }
    const GridEditRecorder::Pause pause(*recorder_);
    TStringGrid& table = table_.grid();
    bool closeAsked = false;
    std::optional<LoadOutcome> outcome;
    while (!outcome) {
        const int k = selector_.ItemIndex();
        // Set first: the rows of the grid are judged, and its place told, as this table's.
        shown_ = k >= 0 && k < kTableCount ? k : -1;
        table.setRowCount(0);
        if (shown_ < 0) return;
        setUpTable(k);
        outcome = loadShown(k, closeAsked);
    }
    const TableChoice& choice = tableChoice(shown_);
    // The bytes are kept as the version loaded, for a merge (SaveMerge.h).
    loadedIdentity_ = outcome->identity;
    loadedBytes_ = outcome->bytes;
    cleanLayout_ = GridEdits::allOf(table.RowCount());
    status_.setMessage(loadReport(choice, *outcome));
    if (closeAsked) {
        // Once whoever asked for this load has made it the shown table.
        QMetaObject::invokeMethod(
            &window_,
            [window = QPointer<QWidget>(&window_)] {
                if (window) window->close();
            },
            Qt::QueuedConnection);
    }
}

std::optional<LoadOutcome> TableSession::loadShown(int k, bool& closeAsked) {
    const TableChoice& choice = tableChoice(k);
    ShownLoad load({window_, table_, selector_, status_}, itemText(choice));
    load_ = &load;
    std::optional<LoadOutcome> outcome;
    loadedBytes_.reset();  // not two files' bytes at once
    try {
        const GridUpdate update(table_.grid());
        outcome = registryPlace().load(*choice.table, table_.grid());
    } catch (const WorkStopped&) {
        outcome.reset();
    } catch (...) {
        load_ = nullptr;
        throw;
    }
    load_ = nullptr;
    closeAsked = closeAsked || load.closeAsked();
    return outcome;
}

bool TableSession::refusedWhileLoading(const QString& what) {
    if (!load_) return false;
    status_.setMessage(
        Text::tr("%1: таблица ещё загружается, её строки ещё не все прочитаны.").arg(what));
    return true;
}

void TableSession::setUpTable(int k) {
    TStringGrid& table = table_.grid();
    TStringGrid& head = head_.grid();
    const TableChoice& choice = tableChoice(k);
    table.setColCount(choice.columns);
    head.setColCount(choice.columns);
    table_.gridModel().setFlagColumns(flagColumns(*choice.table));
    for (int i = 0; i < choice.columns; ++i) {
        head.setColWidths(i, choice.width(i));
        table.setColWidths(i, choice.width(i));
    }
    for (int i = 0; i < choice.columns; ++i) {
        head.setColsText(i, toAnsiString(titleText(choice, i)).value_or(ansiText(choice.title(i))));
    }
}

void TableSession::loaded() {
    emit entered(shown_);
    markClean();
}

void TableSession::switchToChosen() {
    if (load_) {
        loadChosen();  // stops the load under way for this choice
        return;
    }
    const bool wasShown = shown_ >= 0;
    TableState before = wasShown ? state() : TableState{};
    const bool same = shown_ == selector_.ItemIndex();
    emit leaving();
    loadChosen();
    loaded();
    if (!wasShown) return;
    const bool discarded = before.modified;
    // The grid that was replaced stays one Ctrl+Z away, whatever it held.
    pushShown(same ? Text::tr("перечитывание таблицы") : Text::tr("выбор таблицы"),
              std::move(before));
    markClean();
    if (discarded) {
        status_.addToMessage(Text::tr(" Несохранённые правки прежней таблицы вернёт Ctrl+Z."));
    }
}

void TableSession::choose(int k) {
    table_.commitEdit();
    selector_.setItemIndex(k);
    if (selector_.OnChange) selector_.OnChange(&selector_);
}

void TableSession::reread() { choose(shown_); }

void TableSession::show(const TableState& state) {
    if (state.table < 0 || state.table >= kTableCount) return;
    if (refusedWhileLoading(Text::tr("Отмена и повтор не выполнены"))) return;
    table_.commitEdit();
    emit leaving();
    const TableChoice& choice = tableChoice(state.table);
    TStringGrid& grid = table_.grid();
    bool exact = true;
    bool fileChanged = false;
    {
        const GridEditRecorder::Pause pause(*recorder_);
        selector_.setItemIndex(state.table);
        shown_ = state.table;
        setUpTable(state.table);
        if (state.copy) {
            const GridUpdate update(grid);
            state.copy->putInto(grid);
            loadedIdentity_ = state.identity;
            loadedBytes_ = state.loadedBytes;
            cleanLayout_.reset();
        } else {
            // Its file read again, then the edits over it, which the tracker follows.
            {
                const LongWork work(window_, table_,
                                    Text::tr("Загрузка таблицы «%1»…").arg(itemText(choice)));
                const GridUpdate update(grid);
                loadedBytes_.reset();  // not two files' bytes at once
                const LoadOutcome outcome = registryPlace().load(*choice.table, grid);
                loadedIdentity_ = outcome.identity;
                loadedBytes_ = outcome.bytes;
            }
            cleanLayout_ = GridEdits::allOf(grid.RowCount());
            tracker_->markClean();
            fileChanged = !loadedIdentity_.sameAs(state.identity);
            state.edits.applyTo(grid);
            exact = !fileChanged && fingerprintOf(grid) == state.edits.fingerprint;
            if (!state.modified && exact) cleanLayout_ = state.edits.runs;
        }
    }
    // The grid as a whole changed: it is modified, unless it was shown unmodified.
    if (!state.modified && exact) tracker_->markClean();
    cleanAt_ = exact ? state.cleanAt : -1;
    // A clean point brought back with a table: told by its command alone.
    undo_.resetClean();
    cleanTracked_ = false;
    cleanCommand_ = exact ? state.cleanCommand : nullptr;
    recorder_->endStep();
    showModified();
    emit entered(shown_);
    const QString item = itemText(choice);
    if (fileChanged) {
        status_.setMessage(Text::tr("Файл таблицы «%1» изменился с тех пор, как она была показана: "
                                    "Ctrl+Z не может вернуть её в точности. Показан файл, как он "
                                    "есть сейчас, с несохранёнными правками поверх: строк %2.")
                               .arg(item)
                               .arg(grid.RowCount()));
        return;
    }
    if (!exact) {
        status_.setMessage(
            Text::tr("«%1» не вернулась в точности: показан её файл с несохранёнными "
                     "правками поверх, строк %2.")
                .arg(item)
                .arg(grid.RowCount()));
        return;
    }
    status_.setMessage(
        Text::tr("«%1» снова как была: строк %2%3.%4")
            .arg(item)
            .arg(state.rows())
            .arg(state.modified ? Text::tr(", с несохранёнными правками") : QString())
            .arg(state.fileChanged ? Text::tr(" Её файл изменился после загрузки, поэтому она "
                                              "возвращена из копии, которую хранила отмена.")
                                   : QString()));
}

TableState TableSession::state() const {
    TableState state{.table = shown_,
                     .identity = loadedIdentity_,
                     .modified = modified(),
                     .cleanAt = cleanAt_,
                     .cleanCommand = cleanCommand_};
    if (shown_ < 0) return state;
    const TStringGrid& grid = table_.grid();
    // A file changed since its load cannot give the grid back: the grid is kept whole.
    state.fileChanged =
        !registryPlace().identityNow(*tableChoice(shown_).table).sameAs(loadedIdentity_);
    const std::optional<std::vector<EditTracker::RowRun>> origins = tracker_->rowOrigins();
    if (state.fileChanged || !origins || !cleanLayout_) {
        state.copy = GridCells::of(grid);
        // Only a copy keeps the bytes it was loaded from; the others read them again.
        state.loadedBytes = loadedBytes_;
        return state;
    }
    std::vector<GridEdits::Run> runs;
    runs.reserve(origins->size());
    for (const EditTracker::RowRun& run : *origins) runs.push_back({run.from, run.count});
    state.edits = GridEdits::of(grid, composeRuns(runs, *cleanLayout_));
    return state;
}

GridCells TableSession::cellsOf(const TableState& state) const {
    if (state.copy || state.table < 0) return state.copy.value_or(GridCells{});
    TStringGrid grid(tableChoice(state.table).columns, 1);
    (void)registryPlace().loadRows(*tableChoice(state.table).table, grid);
    state.edits.applyTo(grid);
    return GridCells::of(grid);
}

void TableSession::pushShown(const QString& text, TableState before) {
    undo_.push(new TableShownCommand(
        text, std::move(before), [this](const TableState& state) { show(state); },
        [this] { return state(); }));
}

void TableSession::setCleanAt(int index) {
    cleanAt_ = index;
    cleanCommand_ = index > 0 ? undo_.command(index - 1) : nullptr;
    // The stack's own clean index is lost when a new step drops the one that led there, which
    // a pointer alone cannot tell: a new command may be made where the dropped one was.
    if (index >= 0 && index == undo_.index()) {
        undo_.setClean();
        cleanTracked_ = true;
    } else {
        undo_.resetClean();
        cleanTracked_ = false;
    }
}

void TableSession::markClean() {
    tracker_->markClean();
    // What follows is a step of its own, never merged into the one that is clean.
    recorder_->endStep();
    setCleanAt(undo_.index());
    showModified();
}

void TableSession::keepUnsaved(const std::vector<int>& rows) {
    if (rows.empty()) return;
    tracker_->markUnsaved(rows);
    // No undo step leads back to a grid the file holds whole.
    setCleanAt(-1);
    showModified();
}

bool TableSession::modified() const {
    const int index = undo_.index();
    const bool clean = index == cleanAt_ &&
                       (index > 0 ? undo_.command(index - 1) : nullptr) == cleanCommand_ &&
                       (!cleanTracked_ || undo_.cleanIndex() == cleanAt_);
    return !clean && tracker_->modified();
}

void TableSession::save() { saveExpecting(&loadedIdentity_); }

void TableSession::saveOver() { saveExpecting(nullptr); }

void TableSession::saveExpecting(const FileIdentity* expected) {
    const int k = shown_;
    if (k < 0) return;
    if (refusedWhileLoading(Text::tr("Не сохранено"))) return;
    const TableChoice& choice = tableChoice(k);
    // Save review: nothing is written before the rows it would not write as shown are agreed to.
    if (!review_->agreed(choice)) return;
    // Changed keys that other tables' records name: asked about before anything is written.
    std::optional<KeyReferences::Plan> carry;
    if (keys_ != nullptr) {
        carry = keys_->beforeSave(*tracker_, registryPlace().keepsFilesBeside());
        if (!carry) {
            status_.setMessage(Text::tr("Сохранение отменено: ничего не записано."));
            return;
        }
    }
    const LongWork work(window_, table_,
                        Text::tr("Сохранение таблицы «%1»…").arg(itemText(choice)));
    // Another save of the folder may hold its lock: the window stays alive while this waits.
    LockWait lockWait(window_);
    const SaveOutcome outcome =
        registryPlace().save(*choice.table, table_.grid(),
                             ReplaceOptions{.expected = expected,
                                            .expectedBytes =
                                                expected != nullptr ? loadedBytes_.get() : nullptr,
                                            .keepBackups = kBackupsKept,
                                            .keepWaiting = lockWait.keepWaiting()});
    if (outcome.ok()) {
        loadedIdentity_ = outcome.written;
        loadedBytes_ = outcome.bytes;
    }
    emit saveOverOffered(outcome.status == SaveOutcome::Status::ChangedOnDisk);
    // A save that was refused or failed left the file as it was: the edits are still unsaved.
    // Save review: the rows written show what the file now holds; those left out stay unsaved.
    std::vector<int> unsaved;
    if (outcome.ok()) {
        unsaved = showSaved(*choice.table, table_.grid(), *tracker_, *recorder_, outcome);
        markClean();
        keepUnsaved(unsaved);
        cleanLayout_ = savedLayout(table_.grid(), outcome, unsaved);
    }
    // Carried only into the files of a table whose own file now holds the new keys.
    const QString carried = carry ? keys_->afterSave(*carry, outcome.ok()) : QString();
    emit saved(k, outcome.ok() && unsaved.empty());
    status_.setMessage(saveReport(choice, table_.grid(), outcome) + carried);
}
