// Nothing lost, nothing silent: what every load, save and refused input did goes to the
// status line; saves check that the file is still the one loaded; every change of the grid
// can be undone, a table switch included; unsaved edits outlive the window.
#include <QCloseEvent>
#include <QDateTime>
#include <QMenu>
#include <QTimer>
#include <map>

#include "app/window/parts/LongWork.h"
#include "app/rows/ReferenceCount.h"
#include "app/window/parts/StatusReport.h"
#include "app/TableChoices.h"
#include "app/window/Unit1.h"
#include "platform/widgets/TextCodec.h"
#include "storage/RecoveryFile.h"

// Runs once pTable and undoStack exist, since all the connections hang on them. Work that must see
// the finished state of the grid is put off with a zero timer, which fires only when control is
// back in the event loop.
void TForm1::setUpKeeping() {
    recorder_ = new GridEditRecorder(*pTable, *undoStack);
    connect(undoStack, &QUndoStack::indexChanged, this, [this] { showModified(); });

    connect(pTable, &TStringGridView::textRefused, this, [this](const QString& text) {
        report(QString::fromUtf8("Не принято: %1.").arg(refusalReason(text)));
    });
    // The reason of the current row, as the cursor comes to it or its cells change.
    connect(pTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The index belongs to the view's model, where rows may be hidden, so it is mapped
                // to a grid row before its mark is read.
                if (!current.isValid()) return;
                const int row = pTable->gridProxy().gridRow(current.row());
                const QString& mark = pTable->gridModel().markOf(row).text;
                if (!mark.isEmpty()) report(mark);
            });
    connect(&pTable->gridModel(), &GridModel::cellChanging, this, [this](int col, int row) {
        const int k = shownTable_;
        if (k < 0) return;
        const TableInfo& table = *tableChoice(k).table;
        if (table.keyColumn < 0) return;
        // Whether a row takes a key its later namesakes are warned about depends on the whole
        // row (only a saved row takes it), so their marks follow any of its cells.
        if (col != table.keyColumn) {
            // A change outside the key column matters only where the key of this row occurs more
            // than once. With a key of its own no other row's mark depends on it.
            if (keyIndex_.repeated(table, pTable->grid(), row)) rejudgeSoon();
            return;
        }
        keyIndex_.forget();
        rejudgeSoon();
        // Only the first key of a burst starts the timer. A paste over three key cells queues
        // three keys and gives one report about all of them.
        if (changedKeys_.empty()) {
            QTimer::singleShot(0, this, [this] {
                std::vector<AnsiString> keys;
                // The swap empties the list before the report, so the next changed key finds it
                // empty and starts a new timer.
                keys.swap(changedKeys_);
                reportReferences(keys, false);
            });
        }
        changedKeys_.push_back(pTable->grid().Cells(col, row));
    });
    // Row numbers move with inserted and removed rows, and a reset changes everything.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(&pTable->gridModel(), signal, this, [this] { keyIndex_.forget(); });
    }
    connect(&pTable->gridModel(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { keyIndex_.forget(); });
    connect(&pTable->gridModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                // An empty role list, which in Qt means that all roles may have changed, is passed
                // over here too.
                if (!roles.contains(Qt::EditRole)) return;
                const QModelIndex current = pTable->currentIndex();
                if (!current.isValid()) return;
                const int row = pTable->gridProxy().gridRow(current.row());
                // Only a change that covers the current row matters: with rows 4 to 6 changed and
                // the cursor in row 8, nothing is said.
                if (row < first.row() || row > last.row()) return;
                // Unless what changed the row says something itself (a paste).
                QTimer::singleShot(0, this, [this, row, reports = reports_] {
                    // reports_ was copied when the timer was set. If it was 7 then and is 8 now,
                    // another message has come since and stays. The row may also have been removed
                    // meanwhile, hence the range check.
                    if (reports != reports_ || row >= pTable->grid().RowCount()) return;
                    const QString& mark = pTable->gridModel().markOf(row).text;
                    if (!mark.isEmpty()) report(mark);
                });
            });
}

// The grid and the undo stack belong to the widget tree of the form, which is taken down only
// after this body has run and the members are gone. A signal sent during that time would run the
// lambdas above on destroyed members, so all four senders are cut off first.
TForm1::~TForm1() {
    disconnect(undoStack, nullptr, this, nullptr);
    disconnect(pTable, nullptr, this, nullptr);
    disconnect(pTable->selectionModel(), nullptr, this, nullptr);
    disconnect(&pTable->gridModel(), nullptr, this, nullptr);
}

// Called after the new grid is already shown: before is what undo goes back to, and the second
// function lets the command take the state that is on show. Pushing also drops any commands that
// were undone and not redone.
void TForm1::pushShown(const QString& text, TableState before) {
    undoStack->push(new TableShownCommand(
        text, std::move(before), [this](const TableState& state) { showState(state); },
        [this] { return shownState(); }));
}

// Many requests within one event lead to a single pass over the marks.
void TForm1::rejudgeSoon() {
    if (rejudgePending_) return;
    rejudgePending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a request made during it gets a pass of its own.
        rejudgePending_ = false;
        pTable->gridModel().rejudge();
    });
}

void TForm1::makeKeepingMenu() {
    QMenu* file = menus_.file;
    saveOver_ = file->addAction(QString::fromUtf8("Сохранить &поверх"), this, [this] {
        // Text still being typed in a cell editor goes into the grid first, or the save would miss
        // it.
        pTable->commitEdit();
        saveOver();
    });
    saveOver_->setEnabled(false);  // until a save finds the file changed
    reread_ = file->addAction(QString::fromUtf8("П&еречитать"), this, [this] { reread(); });
    reread_->setShortcut(QKeySequence(Qt::Key_F5));
    QMenu* unsaved = file->addMenu(QString::fromUtf8("&Восстановить несохранённое"));
    fillUnsaved(unsaved);
    // Filled again at each opening, as recovery files come and go while the window is open.
    connect(unsaved, &QMenu::aboutToShow, this, [this, unsaved] { fillUnsaved(unsaved); });
}

void TForm1::report(const QString& text) {
    // The count lets a delayed message see whether another one was reported after it was
    // scheduled.
    ++reports_;
    statusLine_->setMessage(text);
}

// The order matters. The old state is copied and its column widths are stored while shownTable_
// and the grid still belong to the old table; cmbSelectChange then brings the new one, and
// tableShown moves shownTable_ on to it.
void TForm1::switchTable(TObject* sender) {
    const bool shown = shownTable_ >= 0;
    TableState before = shown ? shownState() : TableState{};
    // The selector already holds the new choice while shownTable_ still holds the old one. Equal
    // numbers mean that the same table is being read again.
    const bool same = shownTable_ == cmbSelect->ItemIndex();
    rememberTable();
    resetView();
    cmbSelectChange(sender);
    tableShown();
    loaded();
    // With no table shown before, there is nothing to go back to and no undo step is made.
    if (!shown) return;
    // Read here because before is moved away by the push below.
    const bool discarded = before.modified;
    // The grid that was replaced stays one Ctrl+Z away, whatever it held.
    pushShown(QString::fromUtf8(same ? "перечитывание таблицы" : "выбор таблицы"),
              std::move(before));
    // After the push, which moves the index: the clean place has to be the one where the new grid
    // is on show.
    markClean();
    if (discarded) {
        report(statusLine_->message() +
               QString::fromUtf8(" Несохранённые правки прежней таблицы вернёт Ctrl+Z."));
    }
}

// The clean place travels with the cells, so that a state brought back by undo can also tell
// whether it matches its file.
TableState TForm1::shownState() const {
    return {shownTable_,  GridCells::of(pTable->grid()), loadedIdentity_, modified(), cleanAt_,
            cleanCommand_};
}

// The command below the index is kept along with the number. Clean at 3 remembers command 2; after
// one undo and a different edit the index is 3 again, but command 2 is another one, so the grid
// does not pass for clean. At index 0 there is no command and null is kept.
void TForm1::setCleanAt(int index) {
    cleanAt_ = index;
    cleanCommand_ = index > 0 ? undoStack->command(index - 1) : nullptr;
}

bool TForm1::modified() const {
    const int index = undoStack->index();
    const bool clean =
        index == cleanAt_ && (index > 0 ? undoStack->command(index - 1) : nullptr) == cleanCommand_;
    // Away from the clean place the tracker has the last word, so edits that cancel out need not
    // count as modified.
    return !clean && tracker_->modified();
}

// expected is the identity the file on disk should still have; null, as saveOver passes it, names
// none. The table saved is the one in the selector, and with none chosen nothing happens.
void TForm1::save(const FileIdentity* expected) {
    const int k = cmbSelect->ItemIndex();
    if (k < 0 || k >= kTableCount) return;
    const TableChoice& choice = tableChoice(k);
    const LongWork work(
        *this, *pTable,
        QString::fromUtf8("Сохранение таблицы «%1»…").arg(QString::fromUtf8(choice.item)));
    const SaveOutcome outcome = choice.table->saveOutcome(
        pTable->grid(), ReplaceOptions{.expected = expected, .keepBackups = kBackupsKept});
    if (outcome.ok()) {
        // The next save has to compare with the file just written, no longer with the one loaded.
        loadedIdentity_ = outcome.written;
        // The recovery file goes only once its edits are in the table's own file, and only if they
        // were restored in this window. One the user has not restored stays on offer.
        if (restored_.erase(k) > 0) removeRecovery(choice.table->file);
    }
    // Any other outcome, success included, switches the command off again.
    saveOver_->setEnabled(outcome.status == SaveOutcome::Status::ChangedOnDisk);
    saved(outcome.ok());
    report(saveReport(choice, pTable->grid(), outcome));
}

void TForm1::saveOver() { save(nullptr); }

void TForm1::reread() { chooseTable(cmbSelect->ItemIndex()); }

// Says nothing when no other table refers to the keys, so ordinary edits leave the status line
// alone.
void TForm1::reportReferences(const std::vector<AnsiString>& keys, bool deleted) {
    if (shownTable_ < 0 || keys.empty()) return;
    const std::vector<Referrers> referrers = referrersOf(shownTable_, keys);
    if (referrers.empty()) return;
    QStringList counts;
    for (const Referrers& referrer : referrers) {
        counts.push_back(QString::fromUtf8("«%1» — %2")
                             .arg(QString::fromUtf8(referrer.table->item))
                             .arg(referrer.count));
    }
    const QString what = keys.size() == 1 ? QString::fromUtf8("«%1»").arg(toQString(keys.front()))
                                          : QString::fromUtf8("эти ключи");
    // The three texts go in with one call of arg, so a "%1" inside a key is not taken for a place
    // to fill.
    report(QString::fromUtf8("%1: на %2 ссылаются записи других таблиц: %3. После сохранения "
                             "эти ссылки никуда не будут вести (Ctrl+Z вернёт).")
               .arg(QString::fromUtf8(deleted ? "Удалены строки" : "Изменён ключ"), what,
                    counts.join(", ")));
}

// Returns an empty string when everything was written, otherwise a message that names each table
// that failed. Callers use it to decide whether they may go on.
QString TForm1::keepUnsaved() {
    std::map<int, const GridCells*> kept;
    // Edits that a table switch discarded, still held by undo: the latest of each table.
    for (int i = 0; i < undoStack->index(); ++i) {
        const auto* shown = dynamic_cast<const TableShownCommand*>(undoStack->command(i));
        if (shown && shown->before().modified && shown->before().table >= 0) {
            kept[shown->before().table] = &shown->before().grid;
        }
    }
    // Declared outside the branch because the map keeps a pointer to it until the files are
    // written.
    const GridCells current = GridCells::of(pTable->grid());
    if (shownTable_ >= 0) {
        if (modified()) {
            kept[shownTable_] = &current;
        } else {
            // For the table on show its present state decides: when it is unmodified, states found
            // in the undo stack are not written for it.
            kept.erase(shownTable_);
        }
    }
    QStringList failures;
    for (const auto& [k, cells] : kept) {
        const FileReplacement written = writeRecovery(tableChoice(k).table->file, *cells);
        // A failure is noted and the loop goes on, so one unwritable file does not cost the other
        // tables their edits.
        if (!written.ok()) {
            failures.push_back(QString::fromUtf8("«%1»: %2")
                                   .arg(QString::fromUtf8(tableChoice(k).item),
                                        written.error ? systemErrorText(*written.error)
                                                      : QString::fromUtf8("не записано")));
        }
    }
    if (failures.isEmpty()) return {};
    return QString::fromUtf8("Несохранённые правки не удалось сберечь: %1.")
        .arg(failures.join("; "));
}

void TForm1::fillUnsaved(QMenu* menu) {
    menu->clear();
    for (int k = 0; k < kTableCount; ++k) {
        long long modified = 0;
        if (!hasRecovery(tableChoice(k).table->file, &modified)) continue;
        const QString when = QDateTime::fromSecsSinceEpoch(modified).toString("dd.MM.yyyy HH:mm");
        // k serves both as table number and as selector item, because the selector was filled in
        // the order of tableChoice.
        menu->addAction(QString::fromUtf8("%1 (%2)").arg(cmbSelect->itemText(k), when), this,
                        [this, k] { restoreUnsaved(k); });
    }
    if (menu->isEmpty()) menu->addAction(QString::fromUtf8("(нет)"))->setEnabled(false);
}

void TForm1::offerUnsaved() {
    QStringList tables;
    for (int k = 0; k < kTableCount; ++k) {
        if (hasRecovery(tableChoice(k).table->file)) tables.push_back(cmbSelect->itemText(k));
    }
    if (tables.isEmpty()) return;
    // Added to the message already in the status line, so that the report on loading stays
    // readable.
    report(statusLine_->message() +
           QString::fromUtf8(" Остались несохранённые правки прошлого сеанса: «%1» — Файл › "
                             "Восстановить несохранённое.")
               .arg(tables.join(QString::fromUtf8("», «"))));
}

void TForm1::restoreUnsaved(int k) {
    pTable->commitEdit();
    const TableChoice& choice = tableChoice(k);
    const std::optional<GridCells> cells = readRecovery(choice.table->file);
    // Cells with another number of columns than the table has cannot be shown in it and are
    // refused like an unreadable file. The grid has not been touched yet.
    if (!cells || cells->cols != choice.columns) {
        report(QString::fromUtf8("Несохранённые правки «%1» не читаются: файл %2 повреждён.")
                   .arg(QString::fromUtf8(choice.item),
                        QString::fromStdString(recoveryPathOf(choice.table->file))));
        return;
    }
    // Another table is loaded first, so the state taken next is that table as read from its file,
    // and undo leads back to it.
    if (shownTable_ != k) chooseTable(k);
    TableState before = shownState();
    TableState after;
    after.table = k;
    after.grid = *cells;
    // The identity stays that of the loaded file, so a save after restoring still notices a change
    // made by another program.
    after.identity = before.identity;
    after.modified = true;
    showState(after);
    // Tells save that it may remove this table's recovery file once the edits are safely written.
    restored_.insert(k);
    pushShown(QString::fromUtf8("восстановление правок"), std::move(before));
    report(QString::fromUtf8("Восстановлены несохранённые правки «%1»: строк %2. Ctrl+S "
                             "сохранит их, Ctrl+Z вернёт таблицу из файла.")
               .arg(QString::fromUtf8(choice.item))
               .arg(cells->rows));
}
