// The main form's editing beyond the old window. Nothing here changes what a load or a save
// does to the files; it changes what the user sees and how fast data goes in.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>

#include "app/window/parts/ReferenceWatch.h"
#include "app/rows/RowJudging.h"
#include "app/window/parts/StatusReport.h"
#include "app/TableChoices.h"
#include "app/window/Unit1.h"

namespace {

QAction* commandOn(QWidget* owner, const char* text, QList<QKeySequence> keys,
                   Qt::ShortcutContext context, std::function<void()> run) {
    auto* action = new QAction(QString::fromUtf8(text), owner);
    action->setShortcuts(keys);
    action->setShortcutContext(context);
    action->setShortcutVisibleInContextMenu(true);
    QObject::connect(action, &QAction::triggered, owner, std::move(run));
    owner->addAction(action);
    return action;
}

}  // namespace

void TForm1::setUpEditing() {
    tracker_ = new EditTracker(*pTable, [this](bool) { showModified(); });

    pTable->gridModel().setRowJudge([this](const TStringGrid& grid, int first, int last) {
        const int k = cmbSelect->ItemIndex();
        if (k < 0 || k >= kTableCount) return std::vector<RowMark>();
        return judgeRows(tableChoice(k), grid, first, last, keyIndex_);
    });
    new ReferenceWatch(*this, pTable->gridModel(), [this] { return cmbSelect->ItemIndex(); });
    pTable->setKeyLists([this](int col) -> std::unique_ptr<KeyListModel> {
        const int k = cmbSelect->ItemIndex();
        if (k < 0 || k >= kTableCount) return nullptr;
        const TableChoice::Reference* reference = tableChoice(k).referenceAt(col);
        return reference ? referenceKeys(*reference) : nullptr;
    });

    // The grid's own commands, in its context menu and the edit menu; they act on the grid
    // and their keys work while it has the focus.
    pTable->setContextMenuPolicy(Qt::ActionsContextMenu);
    const Qt::ShortcutContext grid = Qt::WidgetWithChildrenShortcut;
    commands_.cut = commandOn(pTable, "&Вырезать", {QKeySequence::Cut}, grid, [this] {
        QApplication::clipboard()->setText(pTable->selectedText());
        pTable->clearSelectedCells();
    });
    commands_.copy = commandOn(pTable, "&Копировать", {QKeySequence::Copy}, grid, [this] {
        QApplication::clipboard()->setText(pTable->selectedText());
    });
    commands_.paste = commandOn(pTable, "Вст&авить", {QKeySequence::Paste}, grid, [this] {
        const QString said = pasteReport(pTable->pasteText(QApplication::clipboard()->text()));
        if (!said.isEmpty()) report(said);
    });
    commands_.clear = commandOn(pTable, "О&чистить ячейки", {QKeySequence(Qt::Key_Delete)}, grid,
                                [this] { pTable->clearSelectedCells(); });
    commands_.deleteRows = commandOn(
        pTable, "&Удалить строки", {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, grid, [this] {
            // The keys of the rows going, for what refers to them.
            std::vector<AnsiString> keys;
            const int key = shownTable_ >= 0 ? tableChoice(shownTable_).table->keyColumn : -1;
            QModelIndexList cells = pTable->selectionModel()->selectedIndexes();
            if (cells.isEmpty()) cells.push_back(pTable->currentIndex());
            for (const QModelIndex& cell : cells) {
                if (key < 0 || !cell.isValid()) continue;
                const int row = pTable->gridProxy().gridRow(cell.row());
                const AnsiString& text = pTable->grid().Cells(key, row);
                if (std::find(keys.begin(), keys.end(), text) == keys.end()) {
                    keys.push_back(text);
                }
            }
            pTable->deleteSelectedRows();
            reportReferences(keys, true);
        });
    commands_.insert = commandOn(pTable, "Вставить с&троку", {QKeySequence(Qt::Key_Insert)}, grid,
                                 [this] { pTable->insertRowAtCurrent(); });
    auto* separator = new QAction(pTable);
    separator->setSeparator(true);
    pTable->addAction(separator);

    // The buttons' commands work anywhere in the window; an open cell edit is kept first.
    commands_.add = commandOn(this, "&Добавить объект", {QKeySequence(Qt::CTRL | Qt::Key_N)},
                              Qt::WindowShortcut, [this] {
                                  pTable->commitEdit();
                                  addRowAndGoThere();
                              });
    commands_.save =
        commandOn(this, "&Сохранить", {QKeySequence::Save}, Qt::WindowShortcut, [this] {
            pTable->commitEdit();
            pBtnSaveClick(pBtnSave);
        });
    pTable->addAction(commands_.add);
    pTable->addAction(commands_.save);
    pBtnAdd->setToolTip(QString::fromUtf8("Ctrl+N"));
    pBtnSave->setToolTip(QString::fromUtf8("Ctrl+S"));
}

void TForm1::addRowAndGoThere() {
    pBtnAddClick(pBtnAdd);
    pTable->goToRow(pTable->grid().RowCount() - 1);
}

void TForm1::markClean() {
    tracker_->markClean();
    // What follows is a step of its own, never merged into the one that is clean.
    if (recorder_) recorder_->endStep();
    setCleanAt(undoStack->index());
    showModified();
}

void TForm1::loaded() {
    markClean();
    const int k = cmbSelect->ItemIndex();
    if (k >= 0 && k < tableActions_.size()) tableActions_[k]->setChecked(true);
    showOrientation();
}

void TForm1::saved(bool written) {
    // A save that was refused or failed left the file as it was: the edits are still unsaved.
    if (written) markClean();
    // The rows were judged against the files as they were; a save may have changed them.
    pTable->gridModel().rejudge();
}
