// What tells the user where they are: the status line, the title, the folder in use, and what
// the window remembers between runs.
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QStatusBar>

#include "app/window/parts/StatusLine.h"
#include "app/TableChoices.h"
#include "app/window/Unit1.h"
#include "app/window/parts/WindowSettings.h"

void TForm1::setUpOrientation() {
    // Created before anything is reported, since report and showOrientation both write through it.
    statusLine_ = new StatusLine(*statusBar());
    // This is the model the view shows, not the grid's own, so rows that a view hides or brings
    // back refresh the count as well.
    QAbstractItemModel* shown = pTable->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(shown, signal, this, [this] { showOrientation(); });
    }
    connect(shown, &QAbstractItemModel::modelReset, this, [this] { showOrientation(); });

    const QByteArray geometry = WindowSettings().geometry();
    // Without a stored geometry the window keeps the place and size the constructor gave it.
    if (!geometry.isEmpty()) restoreGeometry(geometry);
}

void TForm1::showOrientation() {
    const int k = cmbSelect->ItemIndex();
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    QStringList parts;
    if (k >= 0) parts.push_back(cmbSelect->itemText(k));
    const int rows = pTable->grid().RowCount();
    const int visible = pTable->model()->rowCount();
    // With 120 rows in the grid and 15 in view the text is "показано 15 из 120 строк"; with all in
    // view it is "строк: 120".
    parts.push_back(visible == rows
                        ? QString::fromUtf8("строк: %1").arg(rows)
                        : QString::fromUtf8("показано %1 из %2 строк").arg(visible).arg(rows));
    if (!viewState_.isEmpty()) parts.push_back(viewState_);
    const QString separator = QString::fromUtf8("  ·  ");
    statusLine_->setPlace(parts.join(separator) + separator, folder);
    setWindowTitle(
        QString::fromUtf8("Учет транспортных средств и их владельцев — %1[*]").arg(folder));
}

void TForm1::openFolder(const QString& folder) {
    // Takes in the cell being typed, so that keepUnsaved sees it as an edit.
    pTable->commitEdit();
    // The edits belong to the folder they were made in: kept there, not carried over.
    const QString failed = keepUnsaved();
    if (!failed.isEmpty()) {
        report(failed);
        return;
    }
    // When the folder cannot be entered, the table, its edits and the undo steps stay as they are.
    if (!QDir::setCurrent(folder)) return;
    WindowSettings().addRecentFolder(QDir::currentPath());
    // Loads the same table from the new folder. The undo steps are cleared only afterwards, so
    // that a step made by this switch goes too and undo cannot bring back a grid of the old
    // folder.
    chooseTable(cmbSelect->ItemIndex());
    undoStack->clear();
    // These numbers stood for recovery files of the old folder. Left in, they would let a save
    // here remove a recovery file that was never restored.
    restored_.clear();
    // Clearing the stack put its index back to 0, so the clean place is set anew.
    markClean();
    offerUnsaved();
}

void TForm1::chooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QString::fromUtf8("Открыть папку с таблицами"), QDir::currentPath());
    // The path is empty when the user cancels the dialog.
    if (!folder.isEmpty()) openFolder(folder);
}

void TForm1::fillRecentFolders(QMenu* menu) {
    menu->clear();
    const QStringList folders = WindowSettings().recentFolders();
    for (int i = 0; i < folders.size(); ++i) {
        const QString folder = folders[i];
        menu->addAction(QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(folder)), this,
                        [this, folder] { openFolder(folder); });
    }
    if (folders.isEmpty()) menu->addAction(QString::fromUtf8("(нет)"))->setEnabled(false);
}

// Has to run while shownTable_ still names the table in the grid, or the widths would be stored
// under another table.
void TForm1::rememberTable() {
    if (shownTable_ < 0) return;
    std::vector<int> widths;
    for (int col = 0; col < pTable->grid().ColCount(); ++col) {
        widths.push_back(pTable->grid().ColWidths(col));
    }
    WindowSettings settings;
    settings.setWidths(shownTable_, widths);
    settings.setTable(shownTable_);
}

// Runs after the new table is in the grid, because the stored widths are asked for by its column
// count. Without a valid choice shownTable_ becomes -1, which the other methods take as no table.
void TForm1::tableShown() {
    const int k = cmbSelect->ItemIndex();
    shownTable_ = k >= 0 && k < kTableCount ? k : -1;
    if (shownTable_ < 0) return;
    const std::vector<int> widths = WindowSettings().widths(k, pTable->grid().ColCount());
    for (std::size_t col = 0; col < widths.size(); ++col) {
        pTable->grid().setColWidths(static_cast<int>(col), widths[col]);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    pTable->commitEdit();
    const QString failed = keepUnsaved();
    // A second close tries to keep the edits once more and then goes through whatever the result.
    if (!failed.isEmpty() && !closeAnyway_) {
        // Never a silent loss: the first close stays open and says why.
        closeAnyway_ = true;
        report(failed + QString::fromUtf8(" Закройте окно ещё раз, чтобы выйти без них."));
        event->ignore();
        return;
    }
    // Reached only when the window really closes; a refused close stores nothing.
    rememberTable();
    WindowSettings().setGeometry(saveGeometry());
    TForm::closeEvent(event);
}
