/*
 * Builds the grid's row and cell actions and runs them, mostly by handing the work to the grid
 * view. Each action is made on the widget whose focus or window its keys depend on, and actions()
 * gives them to the rest of the form. Deleting rows takes more steps: the keys are gathered,
 * KeyReferences is asked, the rows go, and RowWarnings tells which references are left behind.
 */
#include "app/window/RowCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeySequence>
#include <set>

#include "app/window/KeyReferences.h"
#include "app/window/RowWarnings.h"
#include "app/window/parts/Command.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/StatusReport.h"

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(RowCommands)
};
}  // namespace

RowCommands::RowCommands(QWidget& window, TStringGridView& table, RowWarnings& warnings,
                         const KeyReferences& keys, StatusLine& status)
    : table_(table), warnings_(warnings), keys_(keys), status_(status) {
    // The grid's own commands, in its context menu and the edit menu; they act on the grid
    // and their keys work while it has the focus.
    table_.setContextMenuPolicy(Qt::ActionsContextMenu);
    // Also covers the grid's child widgets, while other fields of the window keep their own use of
    // keys such as Ctrl+C and Delete.
    const Qt::ShortcutContext grid = Qt::WidgetWithChildrenShortcut;
    actions_.cut =
        commandOn(table_, Text::tr("&Вырезать"), {QKeySequence::Cut}, grid, *this, [this] {
            // The text is copied before the cells are cleared; the other way round, the clipboard
            // would get empty cells.
            QApplication::clipboard()->setText(table_.selectedText());
            table_.clearSelectedCells();
        });
    actions_.copy =
        commandOn(table_, Text::tr("&Копировать"), {QKeySequence::Copy}, grid, *this,
                  [this] { QApplication::clipboard()->setText(table_.selectedText()); });
    actions_.paste =
        commandOn(table_, Text::tr("Вст&авить"), {QKeySequence::Paste}, grid, *this, [this] {
            const QString said = pasteReport(table_.pasteText(QApplication::clipboard()->text()));
            // An empty report leaves the message already in the status line alone.
            if (!said.isEmpty()) status_.setMessage(said);
        });
    actions_.clear = commandOn(table_, Text::tr("О&чистить ячейки"), {QKeySequence(Qt::Key_Delete)},
                               grid, *this, [this] { table_.clearSelectedCells(); });
    actions_.deleteRows =
        commandOn(table_, Text::tr("&Удалить строки"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                  grid, *this, [this] { deleteRows(); });
    actions_.insert =
        commandOn(table_, Text::tr("Вставить с&троку"), {QKeySequence(Qt::Key_Insert)}, grid, *this,
                  [this] { table_.insertRowAtCurrent(); });
    // Qt shows a context menu of this kind in the order the actions were added, so the separator
    // goes in after the cell commands and before the add action.
    auto* separator = new QAction(&table_);
    separator->setSeparator(true);
    table_.addAction(separator);

    // Works anywhere in the window, as the add button does; an open cell edit is kept first.
    actions_.add =
        commandOn(window, Text::tr("&Добавить объект"), {QKeySequence(Qt::CTRL | Qt::Key_N)},
                  Qt::WindowShortcut, *this, [this] {
                      table_.commitEdit();
                      addRowAndGoThere();
                  });
    // The action was made on the window, so it has to be added to the grid as well to appear in
    // its context menu.
    table_.addAction(actions_.add);
}

void RowCommands::appendRow() {
    TStringGrid& table = table_.grid();
    // RowCount() is read anew after growing: with 5 rows it becomes 6, and the cells cleared are
    // those of row 5, counted from zero.
    table.setRowCount(table.RowCount() + 1);
    const int n = table.ColCount();
    for (int c = 0; c < n; ++c) table.setCells(c, table.RowCount() - 1, "");
}

void RowCommands::addRowAndGoThere() { table_.addRowBeforeInputRow(); }

void RowCommands::deleteRows() {
    // The keys of the rows going, for what refers to them.
    QModelIndexList cells = table_.selectionModel()->selectedIndexes();
    // With nothing selected the current cell stands for its row. It may be invalid; the loop below
    // and keysOfRows both skip such an index.
    if (cells.isEmpty()) cells.push_back(table_.currentIndex());
    // Read while the rows still exist: after the deletion the same indexes would point at other
    // rows or none.
    const std::vector<AnsiString> keys = warnings_.keysOfRows(cells);
    // A set, because several selected cells can share a row: three cells in two rows count as 2.
    std::set<int> rows;
    for (const QModelIndex& cell : cells) {
        if (cell.isValid()) rows.insert(cell.row());
    }
    if (!keys_.mayDelete(static_cast<int>(rows.size()), keys)) return;
    table_.deleteSelectedRows();
    // Said after the deletion, so that a row mark reported as the cursor moves does not replace
    // it.
    warnings_.reportReferences(keys, true);
}
