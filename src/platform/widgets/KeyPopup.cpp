/*
 * Offers a filtered list of keys beside a line edit that keeps the keyboard focus. Typing filters
 * the list, sizes it and shows it again; keys reach it only when they are passed to handleKey. A
 * choice, by click or by Enter, is written into the editor as the entry's edit role.
 */
#include "platform/widgets/KeyPopup.h"

#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

KeyPopup::KeyPopup(QLineEdit& editor, std::unique_ptr<KeyListModel> model)
    : QListView(editor.window()), editor_(&editor), model_(std::move(model)) {
    setModel(model_.get());
    // One height for every entry, never measured: a million of them lay out at once.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    // Clicking or scrolling the list must not take the focus away from the editor.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setFont(editor.font());
    hide();
    // textEdited reports typing but not setText, so putting a chosen key into the editor does not
    // filter and show the list again.
    connect(&editor, &QLineEdit::textEdited, this, [this] { follow(); });
    // The parent is the editor's window, which can outlive the editor, so the list has to be
    // removed along with the editor explicitly.
    connect(&editor, &QObject::destroyed, this, &QObject::deleteLater);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!editor_) return;
        editor_->setText(index.data(Qt::EditRole).toString());
        emit chosen();
    });
}

// Lists are children of the window, so the search starts there and tells them apart by their
// editor.
KeyPopup* KeyPopup::of(const QLineEdit* editor) {
    if (!editor) return nullptr;
    for (KeyPopup* popup : editor->window()->findChildren<KeyPopup*>()) {
        if (popup->editor_ == editor) return popup;
    }
    return nullptr;
}

void KeyPopup::follow() {
    if (!editor_ || !editor_->isVisible()) return;
    // Filtering comes before place, which takes the height from the rows left. It resets the
    // model, so no entry is current afterwards and Enter keeps the typed text until one is chosen.
    model_->setFilterText(editor_->text());
    if (model_->rowCount() == 0) {
        hide();
        return;
    }
    place();
    show();
    raise();
}

void KeyPopup::place() {
    QWidget* window = parentWidget();
    const int rows = std::min(kVisibleRows, model_->rowCount());
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height());
    const int height = rows * rowHeight + 2 * frameWidth();
    const int width = std::min(std::max(editor_->width(), 320), window->width());
    const QPoint below = editor_->mapTo(window, QPoint(0, editor_->height()));
    const QPoint above = editor_->mapTo(window, QPoint(0, -height));
    // Below is preferred, also when it does not fit but there is no room above either. In a window
    // 400 high, with the editor from 276 to 300 and a list of 242, below would end at 542, so the
    // list goes to 34.
    const int y = below.y() + height <= window->height() || above.y() < 0 ? below.y() : above.y();
    const int x = std::clamp(below.x(), 0, std::max(0, window->width() - width));
    setGeometry(x, y, width, height);
}

bool KeyPopup::handleKey(int key) {
    if (!isVisible()) return false;
    const int rows = model_->rowCount();
    // -1 means nothing is chosen yet: Down and Up then both go to entry 0, and Page Down to entry
    // 11 if there are that many.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int next = current;
    switch (key) {
        case Qt::Key_Down:
            next = std::min(current + 1, rows - 1);
            break;
        case Qt::Key_Up:
            next = std::max(current - 1, 0);
            break;
        case Qt::Key_PageDown:
            next = std::min(current + kVisibleRows, rows - 1);
            break;
        case Qt::Key_PageUp:
            next = std::max(current - kVisibleRows, 0);
            break;
        case Qt::Key_Escape:
            hide();
            // Used up, so that the first Escape closes only the list and not the edit.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current >= 0 && editor_) {
                editor_->setText(currentIndex().data(Qt::EditRole).toString());
            }
            hide();
            return false;
        default:
            return false;
    }
    setCurrentIndex(model_->index(next, 0));
    return true;
}
