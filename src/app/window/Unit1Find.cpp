// Finding rows: the find bar's next and previous, its filter, and sorting by a title click.
// All of it goes through the view's proxy; the grid keeps its order, which a save writes.
#include <QTimer>
#include <QToolBar>

#include "app/window/parts/FindBar.h"
#include "app/window/Unit1.h"
#include "platform/widgets/TextCodec.h"

void TForm1::setUpFind() {
    findBar_ = new FindBar(this);
    findArea_ = new QToolBar(QString::fromUtf8("Поиск"), this);
    findArea_->setMovable(false);
    findArea_->setFloatable(false);
    findArea_->addWidget(findBar_);
    findArea_->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::BottomToolBarArea, findArea_);
    findArea_->hide();

    // On a large grid one filter pass takes longer than a keystroke should: the filter
    // follows the text once typing pauses.
    filterTimer_ = new QTimer(this);
    filterTimer_->setSingleShot(true);
    filterTimer_->setInterval(150);
    connect(filterTimer_, &QTimer::timeout, this, [this] { applyFilter(); });
    connect(findBar_, &FindBar::textChanged, this, [this] {
        findBar_->setNotFound(false);
        if (!findBar_->filterOn()) {
            if (!findBar_->text().isEmpty()) findNext(true, true);
        } else if (pTable->grid().RowCount() > kImmediateFilterRows) {
            filterTimer_->start();
        } else {
            applyFilter();
        }
    });
    connect(findBar_, &FindBar::findRequested, this, [this](bool forward) { findNext(forward); });
    connect(findBar_, &FindBar::filterChanged, this, [this] { applyFilter(); });
    connect(findBar_, &FindBar::closeRequested, this, [this] { closeFind(); });
    // A click on a title sorts by its column: up, then down, then back to the file's order.
    connect(pHead, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& title) { sortBy(title.column()); });
}

void TForm1::openFind() {
    if (findArea_->isHidden()) {
        QStringList titles;
        for (int col = 0; col < pHead->grid().ColCount(); ++col) {
            titles.push_back(toQString(pHead->grid().Cells(col, 0)));
        }
        findBar_->setColumns(titles);
        findArea_->show();
    }
    findBar_->focusText();
}

void TForm1::closeFind() {
    findArea_->hide();
    findBar_->setNotFound(false);
    pTable->gridProxy().setFilter(CellNeedle(), -1);
    showViewState();
    pTable->setFocus();
}

CellNeedle TForm1::findNeedle() const {
    const std::optional<AnsiString> bytes = toAnsiString(findBar_->text());
    // A character that no cell can hold: found nowhere.
    return bytes ? CellNeedle(*bytes) : CellNeedle::nothing();
}

void TForm1::findNext(bool forward, bool fromCurrent) {
    if (findArea_->isHidden() || findBar_->text().isEmpty()) {
        openFind();
        return;
    }
    const CellNeedle needle = findNeedle();
    const GridProxy& proxy = pTable->gridProxy();
    const int rows = proxy.rowCount();
    const int cols = pTable->grid().ColCount();
    const int only = findBar_->column();
    const QModelIndex current = pTable->currentIndex();
    // Cells in reading order, from the one after the current cell (or the current one, as
    // the text is typed) round to the current one.
    const long long cells = static_cast<long long>(rows) * cols;
    long long start =
        current.isValid() ? static_cast<long long>(current.row()) * cols + current.column() : -1;
    if (fromCurrent && start >= 0) start -= forward ? 1 : -1;
    const int step = forward ? 1 : -1;
    int lastRow = -1;
    int gridRow = -1;
    bool rowHolds = false;
    for (long long n = 1; n <= cells; ++n) {
        const long long at = ((start + step * n) % cells + cells) % cells;
        const int row = static_cast<int>(at / cols);
        const int col = static_cast<int>(at % cols);
        if (row != lastRow) {
            // Most rows hold nothing: they are passed over with one look at their cells.
            lastRow = row;
            gridRow = proxy.gridRow(row);
            rowHolds = proxy.rowHolds(gridRow, needle, only);
        }
        if (!rowHolds || (only >= 0 && col != only)) continue;
        if (!needle.foundIn(pTable->grid().Cells(col, gridRow))) continue;
        const QModelIndex found = proxy.index(row, col);
        pTable->setCurrentIndex(found);
        pTable->scrollTo(found);
        findBar_->setNotFound(false);
        return;
    }
    findBar_->setNotFound(true);
}

void TForm1::applyFilter() {
    filterTimer_->stop();
    pTable->gridProxy().setFilter(findBar_->filterOn() ? findNeedle() : CellNeedle(),
                                  findBar_->column());
    showViewState();
}

void TForm1::sortBy(int col) {
    GridProxy& proxy = pTable->gridProxy();
    if (proxy.sortColumn() != col) {
        proxy.sort(col, Qt::AscendingOrder);
    } else if (proxy.sortOrder() == Qt::AscendingOrder) {
        proxy.sort(col, Qt::DescendingOrder);
    } else {
        proxy.sort(-1);
    }
    showViewState();
}

void TForm1::showViewState() {
    const GridProxy& proxy = pTable->gridProxy();
    QStringList state;
    if (proxy.filtering()) state.push_back(QString::fromUtf8("фильтр: «%1»").arg(findBar_->text()));
    const int col = proxy.sortColumn();
    if (col >= 0 && col < pHead->grid().ColCount()) {
        state.push_back(QString::fromUtf8("сортировка: %1 %2")
                            .arg(toQString(pHead->grid().Cells(col, 0)),
                                 proxy.sortOrder() == Qt::AscendingOrder ? "↑" : "↓"));
    }
    viewState_ = state.join(", ");
    showOrientation();
}

void TForm1::resetView() {
    // Another table has other columns: its rows show in file order, unfiltered.
    pTable->gridProxy().sort(-1);
    if (!findArea_->isHidden()) {
        findArea_->hide();
        findBar_->setNotFound(false);
    }
    pTable->gridProxy().setFilter(CellNeedle(), -1);
    viewState_.clear();
}
