/*
 * Asks the clerk before a save that would drop rows or write them other than shown.
 * SaveReview::agreed commits the open cell, collects the rows in question from the grid and, if
 * there are any, runs SaveReviewDialog modally on them. The dialog hands the rows to its model and
 * ends in one of three ways: accepted, rejected, or rejected with a chosen row remembered. The
 * answer goes back as a bool that tells the caller whether to go on saving; on a refusal the grid
 * moves to the chosen row, if any, and the status line says nothing was saved.
 */
#include "app/window/SaveReview.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/TableTexts.h"
#include "app/window/parts/StatusLine.h"
#include "storage/AtomicFile.h"
#include "storage/RegistryPlace.h"

namespace {

// SaveReviewDialog has no Q_OBJECT, so its own tr() would look texts up under QDialog; this gives
// them, and those of SaveReview, the context "SaveReview".
struct Text {
    Q_DECLARE_TR_FUNCTIONS(SaveReview)
};

// A list whose Enter goes to the current row instead of on to the dialog's default button.
class ReviewList : public QTableView {
  public:
    using QTableView::QTableView;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // With no current row, or with a modifier held, the key takes the base class's usual way.
        // Accepting the event keeps it from reaching the dialog, whose default button would reject
        // without a chosen row.
        if (enter && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
            emit activated(currentIndex());
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

constexpr int kShownLines = 12;  // lines in sight before the list scrolls

}  // namespace

SaveReviewDialog::SaveReviewDialog(const TableChoice& choice, std::vector<ReviewedRow> rows,
                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName("saveReview");
    setWindowTitle(Text::tr("Сохранение таблицы «%1»").arg(itemText(choice)));
    // Each row adds to exactly one tally: of three rows with two left out, leftOut_ becomes 2 and
    // changed_ 1. This has to come before the rows are moved into the model and before counts()
    // makes the label's text.
    for (const ReviewedRow& row : rows) ++(row.leftOut ? leftOut_ : changed_);
    model_ = new ReviewedRowsModel(std::move(rows), this);

    auto* layout = new QVBoxLayout(this);
    auto* counts = new QLabel(this->counts(), this);
    QFont bold = counts->font();
    bold.setBold(true);
    counts->setFont(bold);
    layout->addWidget(counts);
    auto* hint = new QLabel(
        Text::tr("Ничего ещё не записано. Щелчок или Enter на строке — перейти к её ячейке, не "
                 "сохраняя. «Сохранить без них» запишет остальные строки; несохранённые останутся "
                 "в таблице с «*» в заголовке, их можно исправить и сохранить потом."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    list_ = new ReviewList(this);
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTabKeyNavigation(false);  // Tab goes on to the buttons
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    // Fixed sizes: the list may be long, and measuring every line would touch them all.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setColumnWidth(ReviewedRowsModel::Row, 60);
    list_->setColumnWidth(ReviewedRowsModel::Record, 130);
    list_->setColumnWidth(ReviewedRowsModel::Field, 170);
    // Between 3 and 12 lines are in sight: a single row still gets the height of 3, and 40 rows
    // get 12 and scroll. The minimum height adds the header and both frame edges, so that these
    // lines fit whole.
    const int lines = std::clamp(model_->rowCount(), 3, kShownLines);
    list_->setMinimumHeight(list_->horizontalHeader()->sizeHint().height() +
                            lines * list_->verticalHeader()->defaultSectionSize() +
                            2 * list_->frameWidth());
    layout->addWidget(list_, 1);
    // Enter arrives here through the signal ReviewList emits itself, a mouse click through clicked
    // below; both end in choose().
    connect(list_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { choose(index); });
    connect(list_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { choose(index); });

    auto* buttons = new QDialogButtonBox(this);
    save_ = buttons->addButton(Text::tr("Сохранить без них"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(Text::tr("Отмена"), QDialogButtonBox::RejectRole);
    // An auto-default button would become the default as soon as Tab reached it; without that,
    // cancel_ stays the default wherever the focus is.
    save_->setAutoDefault(false);
    cancel_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(760, sizeHint().height());
    // ReviewList acts on Enter only with a valid current index, so the first row is made current
    // for the key to work at once. agreed() opens the dialog only with at least one row.
    list_->setCurrentIndex(model_->index(0, 0));
    list_->setFocus();
}

QString SaveReviewDialog::counts() const {
    return Text::tr(
               "Не будут сохранены строк: %1; будут сохранены иначе, чем показаны: "
               "%2.")
        .arg(leftOut_)
        .arg(changed_);
}

void SaveReviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Keys go to the list at once, also where nothing makes a new window active.
    activateWindow();
    list_->setFocus();
}

// Choosing a row also rejects, so the result code alone can't tell it from a plain cancel: the
// caller has to look at chosen() as well. The pointer leads to a row of the model, which the
// dialog owns, so it must be used before the dialog is destroyed.
void SaveReviewDialog::choose(const QModelIndex& index) {
    if (!index.isValid()) return;
    chosen_ = &model_->at(index.row());
    reject();
}

SaveReview::SaveReview(QWidget& window, TStringGridView& table, StatusLine& status)
    : window_(window), table_(table), status_(status) {}

bool SaveReview::agreed(const TableChoice& choice) {
    // The text still in the cell editor has to be in the grid before the rows are judged, or the
    // review would be about older values.
    table_.commitEdit();
    // Without a file its references are looked up in, the save writes nothing and says so:
    // there is nothing to ask.
    const TableInfo& table = *choice.table;
    // Columns without a reference are passed over, and files are looked at only when the registry
    // is a folder. The first unreadable one ends the check; true here means only that the save may
    // start, not that it will write.
    for (int col = 0; col < table.columnCount(); ++col) {
        const TableInfo* referenced = table.referencedBy(col);
        if (referenced && registryPlace().isFolder() && !isReadableFile(referenced->file)) {
            return true;
        }
    }
    std::vector<ReviewedRow> rows = reviewedRows(choice, table_.grid());
    if (rows.empty()) return true;
    SaveReviewDialog review(choice, std::move(rows), &window_);
    const int answer = review.exec();
    // The keys go back to the window, also where nothing makes it active again.
    window_.activateWindow();
    if (answer == QDialog::Accepted) return true;
    if (const ReviewedRow* row = review.chosen()) {
        // Rows and columns count from 0. A negative column, which names no single cell, becomes
        // column 0, the row's first cell. The message counts from 1, so row 4 is called 5, and the
        // record in brackets is left out when it is blank.
        table_.goToRow(row->row, std::max(row->column, 0));
        status_.setMessage(Text::tr("Не сохранено. Строка %1%2: %3.")
                               .arg(row->row + 1)
                               .arg(row->record.trimmed().isEmpty()
                                        ? QString()
                                        : QString::fromUtf8(" («%1»)").arg(row->record))
                               .arg(row->outcome));
    } else {
        status_.setMessage(Text::tr("Не сохранено: ничего не записано."));
    }
    return false;
}
