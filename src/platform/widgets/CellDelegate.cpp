// The editor and the drawing of one cell of the string grid control.
#include "platform/widgets/CellDelegate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QValidator>
#include <limits>

#include "platform/widgets/GridView.h"
#include "platform/widgets/TextCodec.h"
#include "platform/widgets/ToolTipText.h"

namespace {

// Lets into the editor only what the model would store, so that a refused character is
// refused as it is typed, not silently when the edit ends.
class CellValidator : public QValidator {
  public:
    CellValidator(TStringGridView& view, QObject* parent) : QValidator(parent), view_(view) {}
    State validate(QString& input, int& /*pos*/) const override {
        if (view_.gridModel().acceptsText(input)) return Acceptable;
        // Said where the user looks, not swallowed.
        emit view_.textRefused(input);
        return Invalid;
    }

  private:
    TStringGridView& view_;
};

// The note shown greyed after a text: joined to it by a dash, or alone after no text.
QString noteAfter(const QString& text, const QString& note) {
    return text.isEmpty() ? note : QString::fromUtf8(" — ") + note;
}

QColor noteColor(const QPalette& palette, bool selected) {
    if (!selected) return palette.color(QPalette::PlaceholderText);
    QColor color = palette.color(QPalette::HighlightedText);
    color.setAlphaF(0.7F);
    return color;
}

// The note of what is being typed into an editor, at its right end, following every
// keystroke: what the key typed so far names.
class EditorNote : public QLabel {
  public:
    EditorNote(QLineEdit& line, const GridModel& model, int col, int row)
        : QLabel(&line), line_(line), model_(model), col_(col), row_(row) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette shade = palette();
        shade.setColor(QPalette::WindowText, noteColor(line.palette(), false));
        setPalette(shade);
        connect(&line, &QLineEdit::textChanged, this, [this] { follow(); });
        line.installEventFilter(this);
        follow();
    }

  protected:
    // The editor is given its place and size after it was made.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == &line_ && event->type() == QEvent::Resize) place();
        return QLabel::eventFilter(object, event);
    }

  private:
    void follow() {
        const std::optional<AnsiString> bytes = toAnsiString(line_.text());
        const QString note = bytes ? model_.noteOf(col_, row_, *bytes) : QString();
        setText(note.isEmpty() ? QString() : noteAfter(line_.text(), note));
        place();
    }
    void place() {
        // At most half the editor, so that what is typed keeps its room.
        const int width = std::min(sizeHint().width(), line_.width() / 2);
        setGeometry(line_.width() - width - 2, 0, width, line_.height());
        setVisible(!text().isEmpty());
        line_.setTextMargins(0, 0, text().isEmpty() ? 0 : width + 2, 0);
    }

    QLineEdit& line_;
    const GridModel& model_;
    int col_;
    int row_;
};

}  // namespace

// The editor of one cell: a line edit that refuses what the grid cannot hold, with the key
// list the view offers for the column under it.
class CellDelegate : public QStyledItemDelegate {
  public:
    explicit CellDelegate(TStringGridView& view) : QStyledItemDelegate(&view), view_(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        view_.editor_ = editor;
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return editor;
        line->setValidator(new CellValidator(view_, line));
        // The text of a cell stays whole, however long: the default limit would cut it.
        line->setMaxLength(std::numeric_limits<int>::max());
        const QModelIndex cell = view_.proxy_->mapToSource(index);
        if (view_.gridModel().hasNotes()) {
            new EditorNote(*line, view_.gridModel(), cell.column(), cell.row());
        }
        std::unique_ptr<KeyListModel> keys =
            view_.keyLists_ ? view_.keyLists_(cell.column()) : nullptr;
        popup_ = nullptr;
        if (keys) {
            auto* popup = new KeyPopup(*line, std::move(keys));
            popup_ = popup;
            connect(popup, &KeyPopup::chosen, line, [this, line] {
                auto* self = const_cast<CellDelegate*>(this);
                emit self->commitData(line);
                emit self->closeEditor(line, NoHint);
            });
            // Shown at once, not only after the first letter typed; the editor has its text
            // and its place by then.
            QTimer::singleShot(0, popup, &KeyPopup::follow);
        }
        return editor;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid()) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        // A text cut by its column shows whole, before the reason a row is marked for.
        QStringList parts;
        const QString note = index.data(GridModel::kNoteRole).toString();
        if (isCut(option, index, note)) {
            const QString text = index.data(Qt::EditRole).toString();
            parts.push_back(note.isEmpty() ? text : text + noteAfter(text, note));
        }
        const QString mark = index.data(Qt::ToolTipRole).toString();
        if (!mark.isEmpty()) parts.push_back(mark);
        if (parts.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return false;
        }
        QToolTip::showText(event->globalPos(), toolTipText(parts), view, option.rect);
        return true;
    }

    // The note of a cell (see GridModel::setCellNotes) after its text, greyed and cut to the
    // room the text leaves; none when the text itself does not fit.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString note = index.data(GridModel::kNoteRole).toString();
        if (note.isEmpty()) return;
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        const QWidget* widget = shown.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int left = room.left() + margin + shown.fontMetrics.horizontalAdvance(shown.text);
        const QRect rest(left, room.top(), room.right() - margin - left, room.height());
        if (rest.width() <= 0) return;
        const QString text =
            shown.fontMetrics.elidedText(noteAfter(shown.text, note), Qt::ElideRight, rest.width());
        painter->save();
        painter->setFont(shown.font);
        painter->setPen(noteColor(shown.palette, shown.state & QStyle::State_Selected));
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

    // Room for the note too, when a column is fitted to what it shows.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString note = index.data(GridModel::kNoteRole).toString();
        if (!note.isEmpty()) {
            QStyleOptionViewItem shown = option;
            initStyleOption(&shown, index);
            size.rwidth() += shown.fontMetrics.horizontalAdvance(noteAfter(shown.text, note));
        }
        return size;
    }

    // A flag shows as its box alone, unless its cell holds a text that the box cannot stand
    // for.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->features & QStyleOptionViewItem::HasCheckIndicator) {
            const QString text = option->text.trimmed();
            if (text.isEmpty() || text == "0" || text == "1") option->text.clear();
        }
    }

    // What the user typed into the input row makes it a row: a new input row follows it.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        QStyledItemDelegate::setModelData(editor, model, index);
        const QModelIndex cell = view_.proxy_->mapToSource(index);
        if (cell.isValid()) emit view_.cellTyped(cell.column(), cell.row());
        view_.keepInputRow();
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // The key list of the open editor moves with its keys and goes with it.
        if (popup_ && object == view_.editor_) {
            if (event->type() == QEvent::Hide) popup_->hide();
            if (event->type() == QEvent::KeyPress &&
                popup_->handleKey(static_cast<QKeyEvent*>(event)->key())) {
                return true;
            }
        }
        // The base class turns every Tab in the editor into a move to the next cell.
        if (event->type() == QEvent::KeyPress &&
            TStringGridView::leavesGrid(*static_cast<QKeyEvent*>(event))) {
            auto* editor = qobject_cast<QWidget*>(object);
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (editor) {
                emit commitData(editor);
                emit closeEditor(editor, NoHint);
            }
            view_.leaveGrid(next);
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    // Whether the cell's text, with the note after it, is wider than its room.
    bool isCut(const QStyleOptionViewItem& option, const QModelIndex& index,
               const QString& note) const {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        if (!note.isEmpty()) shown.text += noteAfter(shown.text, note);
        if (shown.text.isEmpty()) return false;
        const QWidget* widget = shown.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, widget);
        const int margins =
            2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1);
        return shown.fontMetrics.horizontalAdvance(shown.text) + margins > room.width();
    }

    TStringGridView& view_;
    mutable QPointer<KeyPopup> popup_;  // the key list of the open editor, if it has one
};
QStyledItemDelegate* makeCellDelegate(TStringGridView& view) { return new CellDelegate(view); }
