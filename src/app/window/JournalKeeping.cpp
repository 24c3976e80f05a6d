#include "app/window/JournalKeeping.h"

#include <QDir>
#include <QTimer>

#include "app/TableChoices.h"
#include "app/window/TableSession.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/StatusReport.h"
#include "storage/AtomicFile.h"
#include "storage/RecoveryFile.h"

namespace {

constexpr std::chrono::seconds kRetryAfter{5};  // a journal that failed is tried again then

QString itemOf(int k) { return QString::fromUtf8(tableChoice(k).item); }

}  // namespace

JournalKeeping::JournalKeeping(TableSession& session, TStringGridView& table, StatusLine& status,
                               std::chrono::milliseconds syncInterval)
    : session_(session), table_(table), status_(status) {
    writer_ = std::make_unique<JournalWriter>(
        [this](const SystemError& error) {
            // From the writer's thread: said in the window's own turn.
            QMetaObject::invokeMethod(this, [this, error] { failed(error); }, Qt::QueuedConnection);
        },
        syncInterval);
    GridModel* model = &table.gridModel();
    const auto changed = [this] {
        changed_ = true;
        justClean_ = false;
        if (stepEnding_) return;
        stepEnding_ = true;
        QTimer::singleShot(0, this, [this] {
            stepEnding_ = false;
            stepEnds();
        });
    };
    connect(model, &GridModel::cellChanging, this,
            [this](int col, int row) { changing_ = std::pair(col, row); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this, changed] {
        if (!changing_) return;
        const auto [col, row] = *changing_;
        changing_.reset();
        if (!derailed_) step_.cellSet(col, row, table_.grid().Cells(col, row));
        changed();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this, changed](const QModelIndex&, int first, int last) {
                if (!derailed_) step_.rowsInserted(first, last - first + 1);
                changed();
            });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, changed](const QModelIndex&, int first, int last) {
                if (!derailed_) step_.rowsRemoved(first, last - first + 1);
                changed();
            });
    // A grid replaced whole (a load, a table shown again): the steps cannot follow it.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this, changed] {
        derailed_ = true;
        step_.clear();
        changed();
    });
    connect(&session, &TableSession::modifiedChanged, this, [this](bool modified) {
        if (!modified) cleanPoint();
    });
    connect(&session, &TableSession::leaving, this, &JournalKeeping::leaving);
    connect(&session, &TableSession::saved, this, &JournalKeeping::saved);
}

// Whatever was handed over is written and synced before the window goes.
JournalKeeping::~JournalKeeping() = default;

std::string JournalKeeping::fileOf(int k) const {
    return QDir::current().absoluteFilePath(QString::fromStdString(tableChoice(k).table->file))
        .toStdString();
}

void JournalKeeping::stepEnds() {
    const int k = session_.shown();
    if (k < 0 || !changed_) return;
    if (derailed_) {
        // Once a failure has been said, the grid is written whole again only now and then.
        const auto now = std::chrono::steady_clock::now();
        if (now < retryAt_) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(retryAt_ - now);
            QTimer::singleShot(wait + std::chrono::milliseconds(1), this, [this] { stepEnds(); });
            return;
        }
        step_.gridWhole(table_.grid());
        derailed_ = false;
        live_ = -1;  // begun anew: what came before no longer applies
    }
    changed_ = false;
    if (step_.empty()) return;
    const std::string record = step_.record(++sequence_);
    step_.clear();
    if (live_ == k) {
        writer_->append(record);
        return;
    }
    sequence_ = 1;
    const std::string file = fileOf(k);
    writer_->begin(file, journalStart(session_.identity(), table_.grid().ColCount()) + record, 1);
    written_.insert(file);
    live_ = k;
}

void JournalKeeping::cleanPoint() {
    // The grid is the file's: the steps since it was last start a journal of their own.
    step_.clear();
    changed_ = false;
    derailed_ = false;
    justClean_ = true;
    if (live_ >= 0 && live_ == session_.shown()) {
        const std::string file = fileOf(live_);
        writer_->remove(file);
        written_.erase(file);
        live_ = -1;
    }
}

void JournalKeeping::leaving() {
    // The step under way belongs to the table going.
    if (changed_) stepEnds();
    if (live_ >= 0) writer_->end();
    live_ = -1;
    derailed_ = true;
    changed_ = false;
}

void JournalKeeping::saved(int k, bool written) {
    if (written) {
        // Whatever journal the table had (one this window began, or one it restored from).
        const std::string file = fileOf(k);
        writer_->remove(file);
        written_.erase(file);
        if (live_ == k) live_ = -1;
        return;
    }
    // Rows a save left out: the grid is the new file's and them, which no step says.
    if (justClean_ && k == session_.shown() && session_.modified()) {
        derailed_ = true;
        changed_ = true;
        stepEnds();
    }
}

void JournalKeeping::failed(const SystemError& error) {
    live_ = -1;
    derailed_ = true;
    changed_ = true;
    retryAt_ = std::chrono::steady_clock::now() + kRetryAfter;
    status_.setMessage(
        QString::fromUtf8("Журнал несохранённых правок не записан: %1. Правка продолжается; "
                          "Ctrl+S сохранит правки в таблицу.")
            .arg(systemErrorText(error)));
    stepEnds();  // schedules the next try
}

std::optional<long long> JournalKeeping::kept(int k) const {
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
            QString::fromUtf8("Несохранённые правки «%1» не читаются: файл %2 повреждён.")
                .arg(itemOf(k), QString::fromStdString(journalPathOf(choice.table->file))));
        return;
    }
    if (session_.shown() != k) session_.choose(k);
    TableState before = session_.state();
    const bool sameFile = !fileChangedSince(journal->base, choice.table->file);
    // The steps apply to the file as loaded: loaded again here, apart from the grid shown.
    TStringGrid grid(choice.columns, 1);
    const LoadOutcome loaded = choice.table->loadOutcome(grid);
    std::size_t replayed = 0;
    for (const std::string& step : journal->steps) {
        if (!replayStep(step, grid)) break;
        ++replayed;
    }
    TableState after;
    after.table = k;
    after.grid = GridCells::of(grid);
    after.identity = loaded.identity;
    after.modified = true;
    session_.show(after);
    session_.pushShown(QString::fromUtf8("восстановление правок"), std::move(before));
    step_.clear();
    changed_ = false;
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
            QString::fromUtf8("Восстановлены несохранённые правки «%1»: шагов правки %2, строк "
                              "%3. Ctrl+S сохранит их, Ctrl+Z вернёт таблицу из файла.")
                .arg(itemOf(k))
                .arg(replayed)
                .arg(grid.RowCount()));
        return;
    }
    // The journal stays as it was until the table is saved: nothing of it is lost.
    status_.setMessage(
        QString::fromUtf8("Внимание: файл %1 изменён после начала правок; восстановлено шагов "
                          "правки %2 из %3 поверх файла как он есть — проверьте строки перед "
                          "сохранением. Правки сберегаются в журнале до сохранения, Ctrl+Z вернёт "
                          "таблицу из файла.")
            .arg(QString::fromStdString(choice.table->file))
            .arg(replayed)
            .arg(journal->steps.size()));
}

void JournalKeeping::letGo() {
    writer_->end();
    for (const std::string& file : written_) writer_->remove(file);
    written_.clear();
    live_ = -1;
    derailed_ = true;
    writer_->flush();
}
