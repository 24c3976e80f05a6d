/*
 * Settles a save or a reload when the table's file was changed by someone else since it was
 * loaded. A refused save, the file watch or changedElsewhere shows the merge and reread buttons,
 * and a refusal also opens a question leading to merge or saveOver. Both read three versions of
 * the rows: as loaded, as in the file now, and as in the grid. A merge waits in pending_ while its
 * conflicts are chosen; finishMerge then shows the result, adds an undo step and saves. Entering a
 * table drops the pending merge and the open question.
 */
#include "app/window/SaveMerge.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/TableSession.h"
#include "app/window/parts/ConflictDialog.h"
#include "app/window/parts/FileWatch.h"
#include "app/window/parts/LongWork.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/StatusReport.h"
#include "app/window/parts/TableVersions.h"
#include "platform/widgets/TextCodec.h"
#include "storage/RecoveryFile.h"
#include "storage/RegistryPlace.h"

namespace {
// Lets the free functions below translate under the same context as the class.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(SaveMerge)
};
}  // namespace

// A merge read and waiting for the clerk's choices in its conflicts.
struct SaveMerge::Pending {
    // Compared with the shown table in finishMerge, so that a merge is not put into another
    // table's grid.
    int table = -1;
    // The dialog's choices are written into it by resolve, then finish turns it into rows.
    RowMergeResult result;
    // Kept to find out at the end whether the merged rows differ from the file at all.
    std::vector<MergeRow> theirs;
    LoadOutcome now;  // the file as it was read for the merge, with its bytes
};

namespace {

// How many of the rows a save over would undo the question names; the rest are in its
// details.
constexpr int kNamedInQuestion = 8;

QString itemOf(int k) { return itemText(tableChoice(k)); }
QString fileOf(int k) { return QString::fromUtf8(tableChoice(k).table->file); }

// One title for each column, in column order, for the conflict dialog.
QStringList titlesOf(int k) {
    const TableChoice& choice = tableChoice(k);
    QStringList titles;
    for (int col = 0; col < choice.columns; ++col) {
        titles << titleText(choice, col);
    }
    return titles;
}

// A row named as the clerk knows it: by its key cell, or its first.
QString rowName(const TableInfo& table, const OverwrittenRow& row) {
    // Takes the first version that exists, in the order file, grid, loaded. A table without a key
    // column has keyColumn below 0, which max turns into column 0; a row too short for the column
    // gives an empty name.
    const std::optional<MergeRow>& some = row.theirs ? row.theirs : row.ours ? row.ours : row.base;
    const auto col = static_cast<std::size_t>(std::max(table.keyColumn, 0));
    return some && col < some->size() ? toQString((*some)[col]) : QString();
}

// One line on what a save over would undo of another program's change of a row.
QString describe(int k, const OverwrittenRow& row) {
    const TableChoice& choice = tableChoice(k);
    const QString name = QString::fromUtf8("«%1»").arg(rowName(*choice.table, row));
    // Checked first, so the cases below can rely on the file having the row.
    if (!row.theirs) {
        return Text::tr("%1: удалена в файле, будет записана снова").arg(name);
    }
    if (!row.ours) {
        // A row that was also in the loaded version was changed in the file and deleted here; one
        // that was not there was added in the file.
        return (row.base ? Text::tr("%1: изменена в файле, будет удалена")
                         : Text::tr("%1: добавлена в файле, будет удалена"))
            .arg(name);
    }
    QStringList cells;
    for (int col = 0; col < choice.columns; ++col) {
        const auto at = static_cast<std::size_t>(col);
        // A cell missing from a short row counts as empty, so rows of different lengths can be
        // compared and equal cells are left out. File cell 5 and grid cell 7 give «5» станет «7».
        const AnsiString theirs = at < row.theirs->size() ? (*row.theirs)[at] : AnsiString();
        const AnsiString ours = at < row.ours->size() ? (*row.ours)[at] : AnsiString();
        if (theirs == ours) continue;
        cells << Text::tr("%1 «%2» станет «%3»")
                     .arg(titleText(choice, col), toQString(theirs), toQString(ours));
    }
    return QString::fromUtf8("%1: %2").arg(name, cells.join(QString::fromUtf8("; ")));
}

// Rows as the cells of a grid with its input row after them.
GridCells cellsOf(const std::vector<MergeRow>& rows, int columns) {
    // Cells are stored row after row. Two rows of 3 columns give rows = 3 and 9 cells: 6 copied
    // and 3 empty ones for the input row.
    GridCells cells;
    cells.cols = columns;
    cells.rows = static_cast<int>(rows.size()) + 1;
    cells.cells.reserve(static_cast<std::size_t>(cells.rows) * static_cast<std::size_t>(columns));
    for (const MergeRow& row : rows) {
        for (int col = 0; col < columns; ++col) {
            const auto at = static_cast<std::size_t>(col);
            // Short rows are filled up with empty cells; otherwise each later row would shift to
            // the left.
            cells.cells.push_back(at < row.size() ? row[at] : AnsiString());
        }
    }
    // Adds the empty input row, already counted in cells.rows.
    cells.cells.resize(cells.cells.size() + static_cast<std::size_t>(columns));
    return cells;
}

QMessageBox* question(QWidget& window, QMessageBox::Icon icon, const QString& title,
                      const QString& text) {
    // The box belongs to the window and deletes itself on closing. Callers show it with open(),
    // which returns at once, so answers arrive through the connected handlers.
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, &window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

}  // namespace

// The two buttons are created on the given bar, while the actions and the watch belong to this
// object. The watch is given a function, not a value, so it can ask for the identity loaded at
// that moment.
SaveMerge::SaveMerge(const Parts& parts)
    : window_(parts.window),
      table_(parts.table),
      session_(parts.session),
      status_(parts.status),
      mergeAction_(new QAction(Text::tr("&Объединить"), this)),
      rereadAction_(new QAction(Text::tr("Перечитать"), this)),
      rereadButton_(new QToolButton(&parts.bar)),
      mergeButton_(new QToolButton(&parts.bar)),
      watch_(new FileWatch(*this, [this] { return session_.loadedIdentity(); })) {
    mergeAction_->setToolTip(
        Text::tr("Соединить ваши правки с изменениями файла, сделанными другой "
                 "программой; записи, изменённые обеими, — на ваш выбор"));
    rereadAction_->setToolTip(Text::tr("Загрузить файл как он есть; ваши правки вернёт Ctrl+Z"));
    connect(mergeAction_, &QAction::triggered, this, &SaveMerge::merge);
    connect(rereadAction_, &QAction::triggered, &session_, &TableSession::reread);
    rereadButton_->setObjectName(QStringLiteral("rereadButton"));
    mergeButton_->setObjectName(QStringLiteral("mergeButton"));
    for (QToolButton* button : {rereadButton_, mergeButton_}) {
        // The button takes its text, tooltip and enabled state from the action.
        button->setDefaultAction(button == mergeButton_ ? mergeAction_ : rereadAction_);
        button->setAutoRaise(true);
        // No taller than the line's text: showing them does not move the grids.
        button->setFixedHeight(button->fontMetrics().height());
        // A click leaves the focus where it was, while Tab can still reach the button.
        button->setFocusPolicy(Qt::TabFocus);
        // Beside the message, before where the user is.
        parts.bar.addWidget(button);
    }
    // Starts with nothing to merge: both buttons are hidden and the merge action is off.
    offer(false);

    connect(&session_, &TableSession::entered, this, &SaveMerge::tableEntered);
    connect(&session_, &TableSession::saved, this, [this](int, bool written) { saved(written); });
    // The session reports a refused save here; the watch below reports a change noticed without a
    // save.
    connect(&session_, &TableSession::saveOverOffered, this, &SaveMerge::refusedAsChanged);
    connect(watch_, &FileWatch::changed, this, &SaveMerge::changedOnDisk);
}

SaveMerge::~SaveMerge() = default;

QWidget* SaveMerge::openQuestion() const { return question_.data(); }

void SaveMerge::offer(bool offered) {
    mergeAction_->setEnabled(offered);
    rereadButton_->setVisible(offered);
    mergeButton_->setVisible(offered);
    // Needs this->, as the parameter hides the signal of the same name.
    emit this->offered(offered);
}

// Hides instead of closing: a close would count as a rejection, and the conflict dialog's handler
// would then drop pending_ and report a cancelled merge. Since hiding does not trigger deletion on
// close, deleteLater is called too. It must be the delayed kind, because finishMerge can lead here
// from the dialog's own accepted signal.
void SaveMerge::closeQuestion() {
    QWidget* open = question_.data();
    question_ = nullptr;
    if (open == nullptr) return;
    open->hide();
    open->deleteLater();
}

// The question and the pending merge were about the grid shown before, so neither may outlive it.
// This also runs when the same table is shown again, as after a merge.
void SaveMerge::tableEntered(int k) {
    closeQuestion();
    pending_.reset();
    offer(false);
    // A database tells of other clerks' saves itself (DatabaseSession).
    const bool files = k >= 0 && registryPlace().isFolder();
    // The path is absolute, so it does not depend on the working folder later. Without a table, or
    // with a registry that is not a folder, the path is empty.
    watch_->watch(files ? QDir::current().absoluteFilePath(fileOf(k)) : QString());
}

void SaveMerge::saved(bool written) {
    // A save that wrote nothing leaves the buttons, as the difference from the file is still
    // there.
    if (written) offer(false);
}

void SaveMerge::refusedAsChanged(bool refused) {
    if (!refused) return;
    watch_->toldNow();
    offer(true);
    askAboutRefusal();
}

// No question opens here, since no save was refused: the message and buttons let the clerk finish
// typing first.
void SaveMerge::changedOnDisk() {
    const int k = session_.shown();
    if (k < 0) return;
    status_.setMessage(
        Text::tr("Файл %1 изменён другой программой. «Перечитать» загрузит его (ваши "
                 "правки вернёт Ctrl+Z), «Объединить» соединит его изменения с "
                 "вашими.")
            .arg(fileOf(k)));
    offer(true);
}

// Does the same for a change learnt about from outside this class, with the caller's wording.
void SaveMerge::changedElsewhere(const QString& message) {
    if (session_.shown() < 0) return;
    status_.setMessage(message);
    offer(true);
}

void SaveMerge::askAboutRefusal() {
    const int k = session_.shown();
    if (k < 0) return;
    // An earlier question is taken away first, so repeated refusals do not pile up boxes.
    closeQuestion();
    const bool files = registryPlace().isFolder();
    QMessageBox* box = question(
        window_, QMessageBox::Question,
        files ? Text::tr("Файл изменён") : Text::tr("Таблица изменена"),
        files ? Text::tr("%1 изменён другой программой после загрузки, ничего не сохранено.")
                    .arg(fileOf(k))
              : Text::tr("Таблицу «%1» после загрузки сохранил другой клерк, ничего не "
                         "сохранено.")
                    .arg(itemOf(k)));
    box->setInformativeText(
        Text::tr("«Объединить» соединит его изменения с вашими; записи, изменённые "
                 "и там, и здесь, покажет для выбора. «Сохранить поверх» сначала "
                 "покажет, что будет затёрто."));
    QPushButton* merge = box->addButton(Text::tr("&Объединить"), QMessageBox::AcceptRole);
    QPushButton* over =
        box->addButton(Text::tr("Сохранить &поверх…"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(Text::tr("Отмена"), QMessageBox::RejectRole);
    // Enter merges and Escape cancels. Cancelling matches neither branch of the handler, so the
    // grid keeps its edits and the buttons stay.
    box->setDefaultButton(merge);
    box->setEscapeButton(cancel);
    // Queued: the box finishes closing first.
    connect(
        box, &QMessageBox::buttonClicked, this,
        [this, merge, over](QAbstractButton* button) {
            // The buttons are just compared, never read through. The captured button hides the
            // method's name, hence this->merge().
            if (button == merge) this->merge();
            if (button == over) saveOver();
        },
        Qt::QueuedConnection);
    question_ = box;
    box->open();
}

// doing is a source text marked by the caller with QT_TRANSLATE_NOOP and translated here. work
// lives until the return, so it spans the whole reading.
TableVersions SaveMerge::versionsOf(int k, const char* doing) {
    const LongWork work(window_, table_, Text::tr(doing).arg(itemOf(k)));
    return readVersions(*tableChoice(k).table, session_.loadedBytes(), table_.grid());
}

// A cell still being typed in is committed first, or its text would be left out of the comparison.
// A negative result means no table is shown and callers must stop.
int SaveMerge::startWork() {
    table_.commitEdit();
    const int k = session_.shown();
    if (k >= 0) closeQuestion();
    return k;
}

void SaveMerge::merge() {
    const int k = startWork();
    if (k < 0) return;
    const TableChoice& choice = tableChoice(k);
    const TableVersions versions =
        versionsOf(k, QT_TRANSLATE_NOOP("SaveMerge", "Объединение таблицы «%1» с файлом…"));
    const LoadOutcome::Status read = versions.now.status;
    // With either status there are no file rows to merge with, so it stops before pending_ or the
    // grid is touched. Other statuses go on to the merge.
    if (read == LoadOutcome::Status::NotRegularFile || read == LoadOutcome::Status::SystemFailure) {
        status_.setMessage(Text::tr("Не объединено, таблица осталась как была: ") +
                           loadReport(choice, versions.now));
        return;
    }
    // Filled in completely before it replaces pending_, whose earlier merge, if there was one, is
    // dropped.
    auto pending = std::make_unique<Pending>();
    pending->table = k;
    pending->result =
        mergeRows(versions.base, versions.theirs, versions.ours, keyRuleOf(*choice.table));
    pending->theirs = std::move(versions.theirs);
    pending->now = std::move(versions.now);
    pending_ = std::move(pending);
    // Nothing to choose, so the merge is finished without a dialog.
    if (pending_->result.conflicts.empty()) {
        finishMerge();
        return;
    }
    auto* dialog = new ConflictDialog(window_, itemOf(k), titlesOf(k), pending_->result.conflicts);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Entering a table may have dropped the merge while the dialog was open.
        if (!pending_) return;
        for (std::size_t i = 0; i < pending_->result.conflicts.size(); ++i) {
            // Index i means the same conflict in the dialog and in the result, so conflicts must
            // keep their order. One left without a choice keeps the clerk's own row.
            resolve(pending_->result, i, dialog->choice(i).value_or(Choice::Ours));
        }
        finishMerge();
    });
    connect(dialog, &QDialog::rejected, this, [this] {
        // The grid has not been changed yet, so dropping the merge is all that cancelling takes.
        pending_.reset();
        status_.setMessage(Text::tr("Не объединено: таблица и файл остались как были."));
    });
    question_ = dialog;
    dialog->open();
}

void SaveMerge::finishMerge() {
    // Showing the merged grid enters the table again, which forgets what was pending.
    const std::unique_ptr<Pending> pending = std::move(pending_);
    // Also ends here when another table is shown by now; the merge is then dropped without a
    // message.
    if (!pending || pending->table != session_.shown()) return;
    const int k = pending->table;
    // The counts are taken before finish, which is given the result by move.
    const MergeCounts counts = pending->result.counts;
    const std::size_t conflicts = pending->result.conflicts.size();
    const std::vector<MergeRow> rows = finish(std::move(pending->result));
    // Equal rows in equal order mean the clerk's edits added nothing to the file.
    const bool asTheirs = rows == pending->theirs;

    // The clerk stays at the cell where the merge was asked for.
    const QModelIndex current = table_.currentIndex();
    // Taken before show replaces the grid, as this is the state Ctrl+Z returns to.
    TableState before = session_.state();
    TableState after;
    after.table = k;
    after.copy = cellsOf(rows, tableChoice(k).columns);
    // The file as it was just read is now the version loaded: the save expects it.
    after.identity = pending->now.identity;
    // These bytes become the loaded version, from which the next merge tells whose change is
    // whose.
    after.loadedBytes = pending->now.bytes;
    after.modified = !asTheirs;
    session_.show(after);
    session_.pushShown(Text::tr("объединение с файлом"), std::move(before));
    if (current.isValid()) {
        QAbstractItemModel* model = table_.model();
        // The merged table may be shorter: row 9 in a model of 6 rows becomes row 5, the last one.
        table_.setCurrentIndex(
            model->index(std::min(current.row(), model->rowCount() - 1), current.column()));
    }
    if (asTheirs) {
        // The grid already equals the file, so there is nothing to write and the merge ends
        // without a save.
        session_.markClean();
        status_.setMessage(Text::tr("Объединено: ваших правок сверх файла нет, таблица — как в %1, "
                                    "записей: %2.")
                               .arg(fileOf(k))
                               .arg(rows.size()));
        return;
    }
    session_.save();
    // Still modified means the save did not go through. The text is added to the message the save
    // left, so its reason stays readable.
    if (session_.modified()) {
        status_.addToMessage(
            Text::tr(" Объединённые записи остались в таблице; Ctrl+Z вернёт её "
                     "прежней."));
        return;
    }
    status_.addToMessage(Text::tr(" Объединено с изменениями файла: оттуда записей %1, ваших %2, "
                                  "по вашему выбору %3.")
                             .arg(counts.fromTheirs)
                             .arg(counts.fromOurs)
                             .arg(conflicts));
}

// Compares first and asks only if another's changes would be lost; with none, it saves at once.
void SaveMerge::saveOver() {
    const int k = startWork();
    if (k < 0) return;
    const TableChoice& choice = tableChoice(k);
    const TableVersions versions =
        versionsOf(k, QT_TRANSLATE_NOOP("SaveMerge", "Сравнение таблицы «%1» с файлом…"));
    const std::vector<OverwrittenRow> undone =
        overwrittenBy(versions.base, versions.theirs, versions.ours, keyRuleOf(*choice.table));
    if (undone.empty()) {
        session_.saveOver();
        return;
    }
    QStringList named;
    QStringList all;
    for (const OverwrittenRow& row : undone) {
        const QString line = describe(k, row);
        // The question shows up to 8 lines and the details show them all. With 11 rows, 8 are
        // named and the line added below says 3 more.
        if (named.size() < kNamedInQuestion) named << line;
        all << line;
    }
    if (all.size() > named.size()) {
        named << Text::tr("…и ещё %1 (в подробностях).").arg(all.size() - named.size());
    }
    QMessageBox* box =
        question(window_, QMessageBox::Warning, Text::tr("Сохранить поверх?"),
                 Text::tr("Сохранение поверх отменит изменения, которые другая программа "
                          "внесла в %1, — записей: %2.")
                     .arg(fileOf(k))
                     .arg(undone.size()));
    box->setInformativeText(named.join(QChar('\n')));
    box->setDetailedText(all.join(QChar('\n')));
    QPushButton* over = box->addButton(Text::tr("Сохранить &поверх"), QMessageBox::DestructiveRole);
    QPushButton* merge = box->addButton(Text::tr("&Объединить"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(Text::tr("Отмена"), QMessageBox::RejectRole);
    // Unlike the first question, Enter cancels here, because saving over discards changes made by
    // others.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(
        box, &QMessageBox::buttonClicked, this,
        [this, merge, over](QAbstractButton* button) {
            if (button == over) session_.saveOver();
            if (button == merge) this->merge();
        },
        Qt::QueuedConnection);
    question_ = box;
    box->open();
}
