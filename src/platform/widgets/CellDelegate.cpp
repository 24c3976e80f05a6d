// The editor and the drawing of one cell of the string grid control.
#include "platform/widgets/CellDelegate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QValidator>
#include <limits>

#include "platform/widgets/GridView.h"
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
        std::unique_ptr<KeyListModel> keys =
            view_.keyLists_ ? view_.keyLists_(view_.proxy_->mapToSource(index).column()) : nullptr;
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
        if (isCut(option, index)) parts.push_back(index.data(Qt::EditRole).toString());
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
    bool isCut(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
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
