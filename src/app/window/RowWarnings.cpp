#include "app/window/RowWarnings.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "app/TableChoices.h"
#include "app/rows/ReferenceCount.h"
#include "app/window/TableSession.h"
#include "app/window/parts/ReferenceWatch.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/StatusReport.h"
#include "platform/SysUtils.h"
#include "platform/widgets/TextCodec.h"

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(RowWarnings)
};
}  // namespace

RowWarnings::RowWarnings(QWidget& window, TStringGridView& table, const TableSession& session,
                         StatusLine& status)
    : table_(table), session_(session), status_(status) {
    GridModel& model = table_.gridModel();
    model.setRowJudge([this](const TStringGrid& grid, int first, int last) {
        const int k = session_.shown();
        if (k < 0) return std::vector<RowMark>();
        return judgeRows(tableChoice(k), grid, first, last, keyIndex_);
    });
    watch_ = new ReferenceWatch(window, model, [this] { return session_.shown(); });
    table_.setKeyLists([this](int col) -> std::unique_ptr<KeyListModel> {
        const int k = session_.shown();
        if (k < 0) return nullptr;
        const TableChoice::Reference* reference = tableChoice(k).referenceAt(col);
        return reference ? referenceKeys(*reference) : nullptr;
    });

    connect(&table_, &TStringGridView::textRefused, this, [this](const QString& text) {
        status_.setMessage(Text::tr("Не принято: %1.").arg(refusalReason(text)));
    });
    // The reason of the current row, as the cursor comes to it or its cells change.
    connect(table_.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) sayMarkOf(table_.gridProxy().gridRow(current.row()));
            });
    connect(&model, &GridModel::cellChanging, this,
            [this](int col, int row) { cellChanging(col, row); });
    // Row numbers move with inserted and removed rows, and a reset changes everything. Rows
    // added at the end (a paste's, the input row) move none and hold no key yet.
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int /*first*/, int last) {
                if (last < table_.grid().RowCount() - 1) keyIndex_.forget();
            });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this] { keyIndex_.forget(); });
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keyIndex_.forget(); });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                if (!roles.contains(Qt::EditRole)) return;
                const QModelIndex current = table_.currentIndex();
                if (!current.isValid()) return;
                const int row = table_.gridProxy().gridRow(current.row());
                if (row < first.row() || row > last.row()) return;
                // Unless what changed the row says something itself (a paste).
                QTimer::singleShot(0, this, [this, row, said = status_.messagesSaid()] {
                    if (said != status_.messagesSaid() || row >= table_.grid().RowCount()) return;
                    sayMarkOf(row);
                });
            });
}

// The watch lives on the window, which outlives this: it must not ask any more.
RowWarnings::~RowWarnings() { delete watch_; }

void RowWarnings::sayMarkOf(int row) {
    const QString& mark = table_.gridModel().markOf(row).text;
    if (!mark.isEmpty()) {
        status_.setMessage(mark);
        markSaid_ = status_.messagesSaid();
        return;
    }
    // A mark said last of a row that has none now (fixed, or another row current) would
    // tell of what is no longer so; a message said since stays.
    if (markSaid_ == status_.messagesSaid()) {
        status_.setMessage(QString());
        markSaid_ = -1;
    }
}

void RowWarnings::cellChanging(int col, int row) {
    const int k = session_.shown();
    if (k < 0) return;
    const TableInfo& table = *tableChoice(k).table;
    if (table.keyColumn < 0) return;
    // Whether a row takes a key its later namesakes are warned about depends on the whole
    // row (only a saved row takes it), so their marks follow any of its cells.
    if (col != table.keyColumn) {
        if (keyIndex_.repeated(table, table_.grid(), row)) rejudgeSoon();
        return;
    }
    keyIndex_.keyChanging(table, table_.grid(), row);
    rejudgeSoon();
    // A key typed into an empty cell changes no key that others could name.
    const AnsiString& old = table_.grid().Cells(col, row);
    if (Trim(old).IsEmpty()) return;
    if (changedKeys_.empty()) {
        QTimer::singleShot(0, this, [this] {
            std::vector<AnsiString> keys;
            keys.swap(changedKeys_);
            reportReferences(keys, false);
        });
    }
    changedKeys_.push_back(old);
}

void RowWarnings::rejudge() { table_.gridModel().rejudge(); }

void RowWarnings::rejudgeSoon() {
    if (rejudgePending_) return;
    rejudgePending_ = true;
    QTimer::singleShot(0, this, [this] {
        rejudgePending_ = false;
        table_.gridModel().rejudge();
    });
}

std::vector<AnsiString> RowWarnings::keysOfRows(const QModelIndexList& cells) const {
    std::vector<AnsiString> keys;
    const int k = session_.shown();
    const int key = k >= 0 ? tableChoice(k).table->keyColumn : -1;
    for (const QModelIndex& cell : cells) {
        if (key < 0 || !cell.isValid()) continue;
        const int row = table_.gridProxy().gridRow(cell.row());
        const AnsiString& text = table_.grid().Cells(key, row);
        if (std::find(keys.begin(), keys.end(), text) == keys.end()) keys.push_back(text);
    }
    return keys;
}

void RowWarnings::reportReferences(const std::vector<AnsiString>& keys, bool deleted) {
    const int k = session_.shown();
    if (k < 0 || keys.empty()) return;
    const std::vector<Referrers> referrers = referrersOf(k, keys);
    if (referrers.empty()) return;
    QStringList counts;
    for (const Referrers& referrer : referrers) {
        counts.push_back(QString::fromUtf8("«%1» — %2")
                             .arg(QString::fromUtf8(referrer.table->item))
                             .arg(referrer.count));
    }
    const QString what = keys.size() == 1 ? QString::fromUtf8("«%1»").arg(toQString(keys.front()))
                                          : Text::tr("эти ключи");
    // A changed key can still take its references along when it is saved.
    const QString next =
        deleted ? Text::tr("После сохранения эти ссылки никуда не будут вести (Ctrl+Z вернёт).")
                : Text::tr("Сохранение предложит изменить и их (Ctrl+Z вернёт ключ).");
    status_.setMessage(Text::tr("%1: на %2 ссылаются записи других таблиц: %3. %4")
                           .arg(deleted ? Text::tr("Удалены строки") : Text::tr("Изменён ключ"),
                                what, counts.join(", "), next));
}
