#include "app/window/GridFinder.h"

#include <QCoreApplication>
#include <optional>

#include "app/window/parts/FindBar.h"
#include "platform/widgets/TextCodec.h"

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(GridFinder)
};
}  // namespace

GridFinder::GridFinder(QMainWindow& window, TStringGridView& head, TStringGridView& table)
    : head_(head),
      table_(table),
      bar_(new FindBar(&window)),
      area_(new QToolBar(Text::tr("Поиск"), &window)) {
    area_->setMovable(false);
    area_->setFloatable(false);
    area_->addWidget(bar_);
    area_->toggleViewAction()->setEnabled(false);
    window.addToolBar(Qt::BottomToolBarArea, area_);
    area_->hide();

    // On a large grid one filter pass takes longer than a keystroke should: the filter
    // follows the text once typing pauses.
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(150);
    connect(&filterTimer_, &QTimer::timeout, this, [this] { applyFilter(); });
    countTimer_.setSingleShot(true);
    connect(&countTimer_, &QTimer::timeout, this, [this] { count(); });
    connect(bar_, &FindBar::textChanged, this, [this] {
        bar_->setNotFound(false);
        countSoon();
        if (!bar_->filterOn()) {
            if (!bar_->text().isEmpty()) findNext(true, true);
        } else if (table_.grid().RowCount() > kImmediateFilterRows) {
            filterTimer_.start();
        } else {
            applyFilter();
        }
    });
    connect(bar_, &FindBar::findRequested, this, [this](bool forward) { next(forward); });
    connect(bar_, &FindBar::filterChanged, this, [this] { applyFilter(); });
    connect(bar_, &FindBar::closeRequested, this, [this] { close(); });
    // A click on a title sorts by its column: up, then down, then back to the file's order.
    connect(&head_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& title) { sortBy(title.column()); });
}

void GridFinder::open() {
    if (area_->isHidden()) {
        QStringList titles;
        for (int col = 0; col < head_.grid().ColCount(); ++col) {
            titles.push_back(toQString(head_.grid().Cells(col, 0)));
        }
        bar_->setColumns(titles);
        area_->show();
    }
    bar_->focusText();
}

void GridFinder::close() {
    area_->hide();
    bar_->setNotFound(false);
    table_.gridProxy().setFilter(CellNeedle(), -1);
    showViewState();
    table_.setFocus();
}

CellNeedle GridFinder::needle() const {
    const std::optional<AnsiString> bytes = toAnsiString(bar_->text());
    // A character that no cell can hold: found nowhere.
    return bytes ? CellNeedle(*bytes) : CellNeedle::nothing();
}

void GridFinder::findNext(bool forward, bool fromCurrent) {
    if (area_->isHidden() || bar_->text().isEmpty()) {
        open();
        return;
    }
    const CellNeedle wanted = needle();
    const GridProxy& proxy = table_.gridProxy();
    const int rows = proxy.rowCount();
    const int cols = table_.grid().ColCount();
    const int only = bar_->column();
    const QModelIndex current = table_.currentIndex();
    // Cells in reading order, from the one after the current cell (or the current one, as
    // the text is typed) round to the current one.
    const long long cells = static_cast<long long>(rows) * cols;
    long long start =
        current.isValid() ? static_cast<long long>(current.row()) * cols + current.column() : -1;
    if (fromCurrent && start >= 0) start -= forward ? 1 : -1;
    const int step = forward ? 1 : -1;
    // Where the search passes the grid's end (or its start, backwards) to go on from the other.
    const long long toWrap = forward ? cells - 1 - start : start;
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
            rowHolds = proxy.rowHolds(gridRow, wanted, only);
        }
        if (!rowHolds || (only >= 0 && col != only)) continue;
        if (!wanted.foundIn(table_.grid().CellView(col, gridRow))) continue;
        const QModelIndex found = proxy.index(row, col);
        table_.setCurrentIndex(found);
        table_.scrollTo(found);
        bar_->setNotFound(false);
        countSoon();
        if (n > toWrap && start >= 0) {
            bar_->setNote(forward ? Text::tr("Поиск продолжен с начала")
                                  : Text::tr("Поиск продолжен с конца"));
        }
        return;
    }
    bar_->setNotFound(true);
}

void GridFinder::applyFilter() {
    filterTimer_.stop();
    table_.gridProxy().setFilter(bar_->filterOn() ? needle() : CellNeedle(), bar_->column());
    showViewState();
    countSoon();
}

void GridFinder::countSoon() {
    bar_->setCount(QString());
    // A pass over a large grid takes longer than a keystroke should.
    countTimer_.start(table_.grid().RowCount() > kImmediateFilterRows ? 300 : 0);
}

void GridFinder::count() {
    if (area_->isHidden() || bar_->text().isEmpty()) return;
    const CellNeedle wanted = needle();
    const GridProxy& proxy = table_.gridProxy();
    const int only = bar_->column();
    const QModelIndex current = table_.currentIndex();
    const int currentRow = current.isValid() ? current.row() : -1;
    int total = 0;
    int at = 0;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        if (!proxy.rowHolds(proxy.gridRow(row), wanted, only)) continue;
        ++total;
        if (row == currentRow) at = total;
    }
    bar_->setCount(at > 0 ? Text::tr("%1 из %2").arg(at).arg(total)
                          : Text::tr("строк: %1").arg(total));
}

void GridFinder::sortBy(int col) {
    GridProxy& proxy = table_.gridProxy();
    if (proxy.sortColumn() != col) {
        proxy.sort(col, Qt::AscendingOrder);
    } else if (proxy.sortOrder() == Qt::AscendingOrder) {
        proxy.sort(col, Qt::DescendingOrder);
    } else {
        proxy.sort(-1);
    }
    showViewState();
}

void GridFinder::showViewState() {
    const GridProxy& proxy = table_.gridProxy();
    head_.gridModel().setSortIndicator(proxy.sortColumn(), proxy.sortOrder());
    QStringList state;
    if (proxy.filtering()) state.push_back(Text::tr("фильтр: «%1»").arg(bar_->text()));
    const int col = proxy.sortColumn();
    if (col >= 0 && col < head_.grid().ColCount()) {
        state.push_back(Text::tr("сортировка: %1 %2")
                            .arg(toQString(head_.grid().Cells(col, 0)),
                                 proxy.sortOrder() == Qt::AscendingOrder ? "↑" : "↓"));
    }
    emit viewStateChanged(state.join(", "));
}

void GridFinder::reset() {
    // Another table has other columns: its rows show in file order, unfiltered.
    table_.gridProxy().sort(-1);
    if (!area_->isHidden()) {
        area_->hide();
        bar_->setNotFound(false);
    }
    table_.gridProxy().setFilter(CellNeedle(), -1);
    head_.gridModel().setSortIndicator(-1, Qt::AscendingOrder);
    emit viewStateChanged(QString());
}
