/*
 * Moves edits that exist only in memory out to recovery files, and later brings them back as an
 * undoable table state. On closing, mayClose runs keepUnsaved, which joins two sources: states
 * held by undo commands and the live grid. On the way back, kept weighs recovery files against
 * journals for offerUnsaved, and restoreUnsaved makes that comparison again to pick its source.
 * restored_ links the two halves: restoreUnsaved adds a table to it, and tableSaved removes a
 * recovery file just for a table found there.
 */
#include "app/window/RecoveryKeeping.h"

#include <QCoreApplication>
#include <QStringList>
#include <map>
#include <optional>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/JournalKeeping.h"
#include "app/window/TableSession.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/StatusReport.h"
#include "app/window/parts/UndoCommands.h"
#include "storage/RecoveryFile.h"
#include "storage/RegistryPlace.h"

namespace {

// Gives the code here a tr() with the RecoveryKeeping context; the class declares no Q_OBJECT, so
// its inherited tr() would look texts up under QObject.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(RecoveryKeeping)
};

QString itemOf(int k) { return itemText(tableChoice(k)); }

}  // namespace

RecoveryKeeping::RecoveryKeeping(TableSession& session, TStringGridView& table, QUndoStack& undo,
                                 StatusLine& status)
    : session_(session), table_(table), undo_(undo), status_(status) {}

// A save that wrote nothing leaves k in restored_, so a later successful one can still remove the
// recovery file. The database warning may be said again after either.
void RecoveryKeeping::tableSaved(int k, bool written) {
    givenUp_ = false;
    if (written && restored_.erase(k) > 0) removeRecovery(tableChoice(k).table->file);
}

// False also covers a table number out of range and a registry that keeps no files beside it, not
// just a failed write.
bool RecoveryKeeping::keepState(const TableState& state) {
    if (state.table < 0 || state.table >= kTableCount) return false;
    if (!registryPlace().keepsFilesBeside()) return false;
    return writeRecovery(tableChoice(state.table).table->file, session_.cellsOf(state)).ok();
}

QString RecoveryKeeping::keepUnsaved() {
    // Points at states inside the undo commands instead of copying them, so the stack must not
    // change before the writing loop ends.
    std::map<int, const TableState*> kept;
    // Edits that a table switch discarded, still held by undo: the latest of each table.
    for (int i = 0; i < undo_.index(); ++i) {
        // Commands from undo_.index() on have been undone and are not looked at. Going upwards
        // lets a later state of a table replace an earlier one.
        const auto* shown = dynamic_cast<const TableShownCommand*>(undo_.command(i));
        if (shown && shown->before().modified && shown->before().table >= 0) {
            kept[shown->before().table] = &shown->before();
        }
    }
    // A shown table without changes has nothing to lose. The loop below skips its old state
    // anyway; erasing it keeps cannotKeep from warning about it.
    if (session_.shown() >= 0 && !session_.modified()) kept.erase(session_.shown());
    if (!registryPlace().keepsFilesBeside())
        return cannotKeep(!kept.empty() || session_.modified());
    QStringList failures;
    const auto keep = [&](int k, const GridCells& cells) {
        const FileReplacement written = writeRecovery(tableChoice(k).table->file, cells);
        // A failed table is noted and the loop goes on, so one bad file does not cost the others
        // their edits.
        if (!written.ok()) {
            failures.push_back(QString::fromUtf8("«%1»: %2")
                                   .arg(itemOf(k), written.error ? systemErrorText(*written.error)
                                                                 : Text::tr("не записано")));
        }
    };
    // One grid made at a time, in table order.
    for (int k = 0; k < kTableCount; ++k) {
        // For the shown table the live grid wins over any state undo holds, as it has the latest
        // edits.
        if (k == session_.shown() && session_.modified()) {
            keep(k, GridCells::of(table_.grid()));
        } else if (const auto found = kept.find(k); found != kept.end() && k != session_.shown()) {
            keep(k, session_.cellsOf(*found->second));
        }
    }
    if (failures.isEmpty()) return {};
    return Text::tr("Несохранённые правки не удалось сберечь: %1.").arg(failures.join("; "));
}

bool RecoveryKeeping::mayClose() {
    const QString failed = keepUnsaved();
    // The first failure sets closeAnyway_ and refuses; the next call tries to write again, but
    // returns true whatever comes of it.
    if (failed.isEmpty() || closeAnyway_) return true;
    closeAnyway_ = true;
    status_.setMessage(failed + Text::tr(" Закройте окно ещё раз, чтобы выйти без них."));
    return false;
}

QString RecoveryKeeping::cannotKeep(bool unsaved) {
    if (!unsaved || givenUp_) return {};
    // Asked once: a second try goes on without them.
    givenUp_ = true;
    return Text::tr(
        "Несохранённые правки в базе данных не сберегаются в файлы восстановления: сохраните "
        "их (Ctrl+S) или повторите, чтобы продолжить без них.");
}

std::vector<RecoveryKeeping::Kept> RecoveryKeeping::kept() const {
    std::vector<Kept> tables;
    if (!registryPlace().keepsFilesBeside()) return tables;
    for (int k = 0; k < kTableCount; ++k) {
        long long modified = 0;
        const bool recovered = hasRecovery(tableChoice(k).table->file, &modified);
        const std::optional<long long> journaled = journals_ ? journals_->kept(k) : std::nullopt;
        if (!recovered && !journaled) continue;
        // The later time is reported: a file of time 100 and a journal of 160 give 160. With no
        // file, the journal's time is taken whatever it is.
        if (journaled && (!recovered || *journaled > modified)) modified = *journaled;
        tables.push_back({k, QDateTime::fromSecsSinceEpoch(modified)});
    }
    return tables;
}

void RecoveryKeeping::offerUnsaved() {
    QStringList tables;
    for (const Kept& table : kept()) tables.push_back(itemOf(table.table));
    if (tables.isEmpty()) return;
    // The joiner closes and reopens the quotes, so names A and B read «A», «B».
    status_.addToMessage(Text::tr(" Остались несохранённые правки прошлого сеанса: «%1» — Файл › "
                                  "Восстановить несохранённое.")
                             .arg(tables.join(QString::fromUtf8("», «"))));
}

void RecoveryKeeping::restoreUnsaved(int k) {
    table_.commitEdit();
    const TableChoice& choice = tableChoice(k);
    // A journal newer than the recovery file was left by a crash after it was written.
    long long recovered = 0;
    const std::optional<long long> journaled = journals_ ? journals_->kept(k) : std::nullopt;
    // On equal times the journal wins. The file's time is read only when there is a journal to
    // compare it with.
    if (journaled && (!hasRecovery(choice.table->file, &recovered) || *journaled >= recovered)) {
        journals_->restore(k);
        restored_.insert(k);
        return;
    }
    const std::optional<GridCells> cells = readRecovery(choice.table->file);
    // Cells with another column count would not fit the table's grid, so they are treated like an
    // unreadable file and the grid stays untouched.
    if (!cells || cells->cols != choice.columns) {
        status_.setMessage(
            Text::tr("Несохранённые правки «%1» не читаются: файл %2 повреждён.")
                .arg(itemText(choice), QString::fromStdString(recoveryPathOf(choice.table->file))));
        return;
    }
    // Switching comes before the state is taken, so undo returns to table k and not to the table
    // shown earlier.
    if (session_.shown() != k) session_.choose(k);
    TableState before = session_.state();
    TableState after;
    after.table = k;
    after.copy = *cells;
    // The identity of the version loaded now is carried over, since the recovery file holds just
    // cells.
    after.identity = before.identity;
    after.modified = true;
    session_.show(after);
    restored_.insert(k);
    session_.pushShown(Text::tr("восстановление правок"), std::move(before));
    status_.setMessage(Text::tr("Восстановлены несохранённые правки «%1»: строк %2. Ctrl+S "
                                "сохранит их, Ctrl+Z вернёт таблицу из файла.")
                           .arg(itemText(choice))
                           .arg(cells->rows));
}
