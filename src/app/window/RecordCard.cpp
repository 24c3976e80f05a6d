/*
 * Shows the grid's current row as a form and writes each field back through the grid's model.
 * build makes one field per column, refresh fills the fields and notes their grid row in row_, and
 * keep writes to that noted row, not to the current one. When the current row moves, keepAll must
 * therefore run before refresh changes row_. Signals from the grid and the session go through
 * refreshSoon, which gathers a burst of them into one refresh on a later turn of the event loop.
 */
#include "app/window/RecordCard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/TableSession.h"
#include "app/window/parts/Command.h"
#include "app/window/parts/StatusReport.h"
#include "platform/widgets/TextCodec.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(RecordCard)
};

// The tints of the grid's marks (GridModel::data), so that the card reads as the row does.
const char* const kBlamedField = "background: #FFB080;";
const char* const kLeftOut = "background: #FFF0C0; padding: 4px;";
const char* const kWarning = "background: #FFFAC8; padding: 4px;";
const char* const kNoMark = "color: #606060; padding: 4px;";
constexpr int kFieldWidth = 280;

}  // namespace

RecordCard::RecordCard(QWidget& window, TStringGridView& table, const TableSession& session,
                       QUndoStack& undo)
    : table_(table), session_(session), undo_(undo) {
    action_ = commandOn(window, Text::tr("&Карточка записи"),
                        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)}, Qt::WindowShortcut, *this,
                        [this] { open(); });
    // Made at once, but hidden and without fields until open builds them.
    card_ = new QDialog(&window);
    card_->setModal(false);
    auto* layout = new QVBoxLayout(card_);
    // The card grows with a long reason rather than squeezing its fields.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    place_ = new QLabel(card_);
    QFont bold = place_->font();
    bold.setBold(true);
    place_->setFont(bold);
    layout->addWidget(place_);
    form_ = new QWidget(card_);
    fields_ = new QFormLayout(form_);
    fields_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    mark_ = new QLabel(card_);
    mark_->setWordWrap(true);
    layout->addWidget(mark_);
    refusal_ = new QLabel(card_);
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #A00000;"));
    refusal_->hide();
    layout->addWidget(refusal_);
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, card_);
    buttons->button(QDialogButtonBox::Close)->setText(Text::tr("Закрыть"));
    // Rejecting hides the dialog without destroying it, so its fields and its place are there at
    // the next open.
    connect(buttons, &QDialogButtonBox::rejected, card_, &QDialog::reject);
    layout->addWidget(buttons);

    // The window's undo and redo, also while the card is the active window.
    QAction* undoAction = undo_.createUndoAction(card_, Text::tr("Отменить"));
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redoAction = undo_.createRedoAction(card_, Text::tr("Повторить"));
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // A shortcut works only for an action that belongs to a widget; adding them to the card makes
    // the keys work there.
    card_->addActions({undoAction, redoAction});

    connect(table_.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // A hidden card does not follow the grid; open brings it up to date.
        if (!card_->isVisible()) return;
        keepAll();  // what was typed belongs to the row it was typed on
        // After the turn: a table being set up moves the current cell before it is whole.
        refreshSoon();
    });
    QAbstractItemModel* shown = table_.model();
    connect(shown, &QAbstractItemModel::dataChanged, this, &RecordCard::refreshSoon);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &RecordCard::refreshSoon);
    connect(shown, &QAbstractItemModel::modelReset, this, &RecordCard::refreshSoon);
    connect(shown, &QAbstractItemModel::rowsInserted, this, &RecordCard::refreshSoon);
    connect(shown, &QAbstractItemModel::rowsRemoved, this, &RecordCard::refreshSoon);
    connect(&session_, &TableSession::entered, this, &RecordCard::refreshSoon);
}

// An edit still open in the grid is committed first, so that the card shows its result.
void RecordCard::open() {
    table_.commitEdit();
    // With no current row yet, the card starts on the first.
    if (!table_.currentIndex().isValid() && table_.model()->rowCount() > 0) {
        table_.setCurrentIndex(table_.model()->index(0, 0));
    }
    // The fields are there before the card shows, so that it opens with the focus in one.
    if (!builtForShown()) build();
    // Only the first time: later the card stays where the user has moved it.
    if (!card_->isVisible() && !placed_) placeBesideWindow();
    // Shown before it is filled, because refresh does nothing while the card is hidden.
    card_->show();
    refresh();
    // With no current row the whole form is disabled, so no field takes the focus.
    for (int col = 0; col < texts_.size(); ++col) {
        QWidget* field = texts_[col] ? static_cast<QWidget*>(texts_[col]) : flags_[col];
        if (field->isEnabled()) {
            field->setFocus();
            break;
        }
    }
    card_->raise();
    card_->activateWindow();
}

void RecordCard::placeBesideWindow() {
    placed_ = true;
    QWidget& window = *card_->parentWidget();
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    // The card has not been shown yet, so its size is taken from the layout's hint.
    const QSize size = card_->sizeHint().expandedTo(card_->minimumSize());
    // To the right of the window where the screen has room, so that the row stays in sight;
    // else where the window system puts a dialog.
    if (frame.right() + 8 + size.width() <= room.right()) {
        // With the window's right edge at 1200, a card 400 wide and the screen ending at 1919,
        // 1200 + 8 + 400 = 1608 fits and the card goes to x = 1208. With the window from 500 to
        // 1700, 2108 does not fit, and the left side gives 500 - 8 - 400 = 92.
        card_->move(frame.right() + 8, frame.top());
    } else if (frame.left() - 8 - size.width() >= room.left()) {
        card_->move(frame.left() - 8 - size.width(), frame.top());
    }
}

void RecordCard::build() {
    while (fields_->rowCount() > 0) fields_->removeRow(0);
    // removeRow has deleted the widgets, so the lists must drop their pointers before anything
    // reads them.
    texts_.clear();
    flags_.clear();
    titles_.clear();
    // No row is shown until refresh sets one; until then keep and flagClicked write nothing.
    row_ = -1;
    // Set even when no table is shown: -1 then matches the session and builtForShown is content
    // with the empty form.
    builtFor_ = session_.shown();
    if (builtFor_ < 0) return;
    const TableChoice& choice = tableChoice(builtFor_);
    card_->setWindowTitle(Text::tr("Карточка записи — %1").arg(itemText(choice)));
    QWidget* previous = nullptr;
    for (int col = 0; col < choice.columns; ++col) {
        auto* title = new QLabel(titleText(choice, col) + ':', form_);
        QWidget* field = nullptr;
        // Each column puts a widget into one list and nullptr into the other, so both can be
        // indexed by column.
        if (table_.gridModel().isFlag(col)) {
            auto* flag = new QCheckBox(form_);
            // clicked comes from the user only, not from setChecked, so refresh can set the box
            // without writing to the grid.
            connect(flag, &QCheckBox::clicked, this,
                    [this, col](bool on) { flagClicked(col, on); });
            flags_.push_back(flag);
            texts_.push_back(nullptr);
            field = flag;
        } else {
            auto* text = new QLineEdit(form_);
            text->setMinimumWidth(kFieldWidth);
            text->installEventFilter(this);
            // Comes on Enter and when the focus leaves, also when nothing was typed; keep sorts
            // that out.
            connect(text, &QLineEdit::editingFinished, this, [this, col] { keep(col); });
            texts_.push_back(text);
            flags_.push_back(nullptr);
            field = text;
        }
        title->setBuddy(field);
        titles_.push_back(title);
        fields_->addRow(title, field);
        // At once, not when the layout next runs: an open card may be given the focus in it now.
        title->show();
        field->show();
        if (previous) QWidget::setTabOrder(previous, field);
        previous = field;
    }
}

// The table alone is not enough: whether a column is a flag may change while the same table is
// shown, and its field then needs the other kind of widget.
bool RecordCard::builtForShown() const {
    if (session_.shown() != builtFor_) return false;
    for (int col = 0; col < texts_.size(); ++col) {
        if ((flags_[col] != nullptr) != table_.gridModel().isFlag(col)) return false;
    }
    return true;
}

// The view's row is turned into the grid's, which differs under a sort or filter; -1 means no
// current row.
int RecordCard::currentGridRow() const {
    const QModelIndex current = table_.currentIndex();
    if (!current.isValid()) return -1;
    return table_.gridProxy().gridRow(current.row());
}

// While one refresh is waiting, further signals add nothing: a hundred changed cells cost one
// refresh. The flag is cleared before refresh runs, so that a signal raised during it can ask for
// another.
void RecordCard::refreshSoon() {
    if (refreshPending_ || !card_->isVisible()) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

void RecordCard::refresh() {
    if (!card_->isVisible()) return;
    // Before any field is filled: the loops below index the fields by the shown table's columns.
    if (!builtForShown()) build();
    const int row = currentGridRow();
    // A refusal concerns the row it was given on; it stays through refreshes of that row.
    if (row != row_) refusal_->hide();
    row_ = row;
    const TStringGrid& grid = table_.grid();
    const bool onRow = row_ >= 0 && row_ < grid.RowCount();
    form_->setEnabled(onRow);
    if (!onRow) {
        place_->setText(Text::tr("Нет текущей строки"));
        for (QLineEdit* text : texts_) {
            if (text) text->clear();
        }
        mark_->clear();
        return;
    }
    const QModelIndex current = table_.currentIndex();
    // Counts in the view's order: grid row 9 shown third in a sorted view of 20 rows reads «Строка
    // 3 из 20».
    place_->setText(
        Text::tr("Строка %1 из %2").arg(current.row() + 1).arg(table_.model()->rowCount()));
    const RowMark& mark = table_.gridModel().markOf(row_);
    for (int col = 0; col < texts_.size(); ++col) {
        const QString cell = toQString(grid.Cells(col, row_));
        QWidget* field = nullptr;
        if (QLineEdit* text = texts_[col]) {
            // What is being typed stays until it is kept.
            if (!(text->hasFocus() && text->isModified()) && text->text() != cell) {
                // Only for a differing text, since setText moves the cursor and drops the field's
                // own undo history.
                text->setText(cell);
                text->setCursorPosition(0);  // a long text shows its start
            }
            field = text;
        } else {
            flags_[col]->setChecked(cell.trimmed() == QStringLiteral("1"));
            field = flags_[col];
        }
        // The empty style is needed too: it takes away the tint left from the row shown before.
        field->setStyleSheet(col == mark.column && !mark.text.isEmpty()
                                 ? QString::fromLatin1(kBlamedField)
                                 : QString());
    }
    if (mark.text.isEmpty()) {
        mark_->setText(Text::tr("Замечаний нет."));
        mark_->setStyleSheet(QString::fromLatin1(kNoMark));
    } else {
        mark_->setText(mark.text);
        mark_->setStyleSheet(QString::fromLatin1(mark.warning ? kWarning : kLeftOut));
    }
}

// value gives nullptr for a flag's column or one out of range, so those end here.
void RecordCard::keep(int col) {
    QLineEdit* text = texts_.value(col);
    if (!text || row_ < 0 || row_ >= table_.grid().RowCount()) return;
    GridModel& model = table_.gridModel();
    const QString typed = text->text();
    // Leaving a field untouched must not write to the grid, or it would add an undo step with no
    // change in it.
    if (typed != toQString(table_.grid().Cells(col, row_))) {
        // A false result is a refusal: the cell keeps its old text, which the lines below put back
        // into the field after the reason is shown.
        if (model.setData(model.index(row_, col), typed)) {
            refusal_->hide();
        } else {
            refusal_->setText(
                Text::tr("Не принято в поле «%1»: %2.")
                    .arg(titleText(tableChoice(builtFor_), col), refusalReason(typed)));
            refusal_->show();
        }
    }
    // The cell as it now is; the field's own typing is no longer there to undo.
    text->setText(toQString(table_.grid().Cells(col, row_)));
    text->setCursorPosition(0);
}

// keep ends in setText, which clears the modified state, so a field already kept is not written a
// second time.
void RecordCard::keepAll() {
    for (int col = 0; col < texts_.size(); ++col) {
        if (texts_[col] && texts_[col]->isModified()) keep(col);
    }
}

// The check state goes through the model's check role rather than as text, leaving it to the model
// how the cell is written.
void RecordCard::flagClicked(int col, bool checked) {
    if (row_ < 0 || row_ >= table_.grid().RowCount()) return;
    GridModel& model = table_.gridModel();
    model.setData(model.index(row_, col), checked ? Qt::Checked : Qt::Unchecked,
                  Qt::CheckStateRole);
}

// Qt asks the focused field with ShortcutOverride before it runs a shortcut, and a line edit would
// claim undo and redo even with an empty history. Returning true keeps the event from the field,
// and ignoring it lets the card's actions run. After keep has set the text, for example, the
// history is empty and Ctrl+Z undoes the window's last step; while the field has typing of its
// own, Ctrl+Z takes that back first.
bool RecordCard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* text = qobject_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // With nothing of its own to undo or redo, the field lets the window's steps have the
        // keys.
        if (text && ((key->matches(QKeySequence::Undo) && !text->isUndoAvailable()) ||
                     (key->matches(QKeySequence::Redo) && !text->isRedoAvailable()))) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
