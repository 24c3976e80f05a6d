#include "app/window/JournalKeeping.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/TableSession.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/StatusReport.h"
#include "storage/AtomicFile.h"
#include "storage/RecoveryFile.h"
#include "storage/RegistryPlace.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(JournalKeeping)
};

constexpr std::chrono::seconds kRetryAfter{5};  // a journal that failed is tried again then

QString itemOf(int k) { return itemText(tableChoice(k)); }

}  // namespace

JournalKeeping::JournalKeeping(TableSession& session, TStringGridView& table, StatusLine& status,
                               std::chrono::milliseconds syncInterval)
    : session_(session), table_(table), status_(status) {
    writer_ = std::make_unique<JournalWriter>(
        [this](const SystemError& error) {
            // From the writer's thread: said in the window's own turn.
            QMetaObject::invokeMethod(
                this, [this, error] { failed(error); }, Qt::QueuedConnection);
        },
        syncInterval);
    GridModel* model = &table.gridModel();
    connect(model, &GridModel::cellChanging, this,
            [this](int col, int row) { changing_ = std::pair(col, row); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        if (!changing_) return;
        const auto [col, row] = *changing_;
        changing_.reset();
        if (!derailed_) step_.cellSet(col, row, table_.grid().Cells(col, row));
        changed(true);
    });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // The rows a load shows as it goes are no edits: the load replaces the grid.
                if (session_.loading()) return;
                if (!derailed_) step_.rowsInserted(first, last - first + 1);
                changed(true);
            });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (!derailed_) step_.rowsRemoved(first, last - first + 1);
                changed(true);
            });
    // A grid replaced whole (a load, a table shown again): the steps cannot follow it.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        derailed_ = true;
        edited_ = false;
        step_.clear();
        changed(false);
    });
    // Whether the grid is the file's again is asked once the turn's changes are all in.
    connect(&session, &TableSession::modifiedChanged, this, [this] { changed(false); });
    connect(&session, &TableSession::leaving, this, &JournalKeeping::leaving);
    connect(&session, &TableSession::saved, this, &JournalKeeping::saved);
}

void JournalKeeping::changed(bool edit) {
    if (edit) edited_ = true;
    if (stepEnding_) return;
    stepEnding_ = true;
    QTimer::singleShot(0, this, [this] {
        stepEnding_ = false;
        stepEnds();
    });
}

// Whatever was handed over is written and synced before the window goes.
JournalKeeping::~JournalKeeping() = default;

std::string JournalKeeping::fileOf(int k) const {
    return QDir::current()
        .absoluteFilePath(QString::fromStdString(tableChoice(k).table->file))
        .toStdString();
}

void JournalKeeping::stepEnds() {
    // A grid being loaded is no state to journal; the load's end says whether it is clean.
    if (session_.loading()) return;
    const int k = session_.shown();
    // A registry in a database has no folder beside it to keep journals in.
    if (k < 0 || !registryPlace().keepsFilesBeside()) return;
    if (!session_.modified()) {
        cleanPoint();
        return;
    }
    if (derailed_) {
        // A table shown whole with its edits is journaled once it is edited again.
        if (!edited_) return;
        // Once a failure has been said, the grid is written whole again only now and then.
        const auto now = std::chrono::steady_clock::now();
        if (now < retryAt_) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(retryAt_ - now);
            QTimer::singleShot(wait + std::chrono::milliseconds(1), this, [this] { stepEnds(); });
            return;
        }
        step_.gridWhole(table_.grid());
        derailed_ = false;
        live_ = -1;  // begun anew: what came before no longer applies
    }
    edited_ = false;
    if (step_.empty()) return;
    const std::string record = step_.record(++sequence_);
    step_.clear();
    if (live_ == k) {
        writer_->append(record);
        return;
    }
    sequence_ = 1;
    const std::string file = fileOf(k);
    base_ = session_.identity();
    writer_->begin(file, journalStart(base_, table_.grid().ColCount()) + record, 1);
    written_.insert(file);
    live_ = k;
}

void JournalKeeping::cleanPoint() {
    // The grid is the file's: the steps after this start a journal of their own.
    step_.clear();
    edited_ = false;
    derailed_ = false;
    base_ = session_.identity();
    if (live_ >= 0 && live_ == session_.shown()) {
        const std::string file = fileOf(live_);
        writer_->remove(file);
        written_.erase(file);
        live_ = -1;
    }
}

void JournalKeeping::leaving() {
    // The step under way belongs to the table going.
    if (stepEnding_ && session_.shown() >= 0) stepEnds();
    if (live_ >= 0) writer_->end();
    live_ = -1;
    derailed_ = true;
    edited_ = false;
    step_.clear();
}

void JournalKeeping::saved(int k, bool written) {
    if (k != session_.shown() || !registryPlace().keepsFilesBeside()) return;
    const FileIdentity& now = session_.identity();
    const bool rewritten = now.inode != base_.inode || now.size != base_.size ||
                           now.modifiedNs != base_.modifiedNs || now.hash != base_.hash;
    if (!written && !rewritten) return;  // the save failed: the file is as it was
    // Whatever journal the table had (one this window began, or one it restored from).
    const std::string file = fileOf(k);
    writer_->remove(file);
    written_.erase(file);
    live_ = -1;
    step_.clear();
    base_ = now;
    // Rows a save left out: the grid is the new file's and them, which no step says.
    derailed_ = !written;
    edited_ = !written;
    changed(false);
}

void JournalKeeping::failed(const SystemError& error) {
    live_ = -1;
    derailed_ = true;
    retryAt_ = std::chrono::steady_clock::now() + kRetryAfter;
    status_.setMessage(Text::tr("Журнал несохранённых правок не записан: %1. Правка продолжается; "
                                "Ctrl+S сохранит правки в таблицу.")
                           .arg(systemErrorText(error)));
    changed(true);  // the next try, once it is due
}

std::optional<long long> JournalKeeping::kept(int k) const {
    if (!registryPlace().keepsFilesBeside()) return std::nullopt;
    long long modified = 0;
    if (written_.contains(fileOf(k)) || !hasJournal(tableChoice(k).table->file, &modified)) {
        return std::nullopt;
    }
    return modified;
}

void JournalKeeping::restore(int k) {
    table_.commitEdit();
    const TableChoice& choice = tableChoice(k);
    const std::optional<JournalContents> journal = readJournal(choice.table->file);
    if (!journal || journal->cols != choice.columns) {
        status_.setMessage(
            Text::tr("Несохранённые правки «%1» не читаются: файл %2 повреждён.")
                .arg(itemOf(k), QString::fromStdString(journalPathOf(choice.table->file))));
        return;
    }
    if (session_.shown() != k) session_.choose(k);
    TableState before = session_.state();
    const bool sameFile = !fileChangedSince(journal->base, choice.table->file);
    // The steps apply to the file as loaded: loaded again here, apart from the grid shown.
    TStringGrid grid(choice.columns, 1);
    const LoadOutcome loaded = choice.table->loadKeeping(grid);
    std::size_t replayed = 0;
    for (const std::string& step : journal->steps) {
        if (!replayStep(step, grid)) break;
        ++replayed;
    }
    TableState after;
    after.table = k;
    after.copy = GridCells::of(grid);
    after.identity = loaded.identity;
    after.loadedBytes = loaded.bytes;
    after.modified = true;
    session_.show(after);
    session_.pushShown(Text::tr("восстановление правок"), std::move(before));
    step_.clear();
    edited_ = false;
    if (sameFile && replayed == journal->steps.size()) {
        // The journal goes on from where it stopped, without its torn tail if it had one.
        std::string start = journalStart(journal->base, journal->cols);
        for (const std::string& step : journal->steps) start += journalRecordOf(step);
        const std::string file = fileOf(k);
        writer_->begin(file, std::move(start), static_cast<int>(journal->steps.size()));
        written_.insert(file);
        live_ = k;
        sequence_ = journal->lastSequence;
        derailed_ = false;
        status_.setMessage(
            Text::tr("Восстановлены несохранённые правки «%1»: шагов правки %2, строк "
                     "%3. Ctrl+S сохранит их, Ctrl+Z вернёт таблицу из файла.")
                .arg(itemOf(k))
                .arg(replayed)
                .arg(grid.RowCount()));
        return;
    }
    // The journal stays as it was until the table is saved: nothing of it is lost.
    status_.setMessage(
        Text::tr("Внимание: файл %1 изменён после начала правок; восстановлено шагов "
                 "правки %2 из %3 поверх файла как он есть — проверьте строки перед "
                 "сохранением. Правки сберегаются в журнале до сохранения, Ctrl+Z вернёт "
                 "таблицу из файла.")
            .arg(QString::fromStdString(choice.table->file))
            .arg(replayed)
            .arg(journal->steps.size()));
}

void JournalKeeping::flush() {
    if (stepEnding_) stepEnds();
    writer_->flush();
}

void JournalKeeping::letGo() {
    writer_->end();
    for (const std::string& file : written_) writer_->remove(file);
    written_.clear();
    live_ = -1;
    derailed_ = true;
    writer_->flush();
}
