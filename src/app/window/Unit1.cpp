#include "app/window/Unit1.h"

#include "app/window/parts/LongWork.h"
#include "app/window/parts/StatusReport.h"
#include "app/TableChoices.h"
#include "app/window/parts/WindowSettings.h"
#include "platform/widgets/TextCodec.h"

TForm1* Form1 = nullptr;

namespace {

// Holds the data grid's notifications for the length of a load, so that the view sees one
// reset instead of one insertion per record, also when the loader throws.
class GridUpdate {
  public:
    explicit GridUpdate(TStringGrid& grid) : grid_(grid) { grid_.beginUpdate(); }
    ~GridUpdate() { grid_.endUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

  private:
    TStringGrid& grid_;
};

// The columns of a table that hold a flag, shown as check boxes.
std::vector<int> flagColumns(const TableInfo& table) {
    std::vector<int> flags;
    for (int col = 0; col < table.columnCount(); ++col) {
        if (table.kindOf(col) == ColumnKind::Flag) flags.push_back(col);
    }
    return flags;
}

}  // namespace

void TForm1::FormCreate(TObject* Sender) {
    // The table shown last time, or the vehicles.
    cmbSelect->setItemIndex(WindowSettings().table(kVehiclesItem, kTableCount));
    cmbSelectChange(Sender);
}

void TForm1::cmbSelectChange(TObject* /*Sender*/) {
    // A load is recorded for undo as a whole, by whoever asked for it.
    std::optional<GridEditRecorder::Pause> pause;
    if (recorder_) pause.emplace(*recorder_);
    TStringGrid& table = pTable->grid();
    const int k = cmbSelect->ItemIndex();
    table.setRowCount(0);
    if (k < 0 || k >= kTableCount) return;
    const TableChoice& choice = tableChoice(k);
    setUpTable(k);
    // Shows how far a long load is; first in, last out: the grid is whole when it goes.
    const LongWork work(
        *this, *pTable,
        QString::fromUtf8("Загрузка таблицы «%1»…").arg(QString::fromUtf8(choice.item)));
    const GridUpdate update(table);
    const LoadOutcome outcome = choice.table->loadOutcome(table);
    loadedIdentity_ = outcome.identity;
    report(loadReport(choice, outcome));
}

void TForm1::showState(const TableState& state) {
    if (state.table < 0 || state.table >= kTableCount) return;
    pTable->commitEdit();
    rememberTable();
    resetView();
    {
        const GridEditRecorder::Pause pause(*recorder_);
        cmbSelect->setItemIndex(state.table);
        setUpTable(state.table);
        const GridUpdate update(pTable->grid());
        state.grid.putInto(pTable->grid());
    }
    loadedIdentity_ = state.identity;
    tableShown();
    // The grid as a whole changed: it is modified, unless it was shown unmodified.
    if (!state.modified) tracker_->markClean();
    cleanAt_ = state.cleanAt;
    cleanCommand_ = state.cleanCommand;
    if (recorder_) recorder_->endStep();
    showModified();
    if (state.table < tableActions_.size()) tableActions_[state.table]->setChecked(true);
    showOrientation();
    report(QString::fromUtf8("«%1» снова как была: строк %2%3.")
               .arg(cmbSelect->itemText(state.table))
               .arg(state.grid.rows)
               .arg(state.modified ? QString::fromUtf8(", с несохранёнными правками") : QString()));
}

void TForm1::setUpTable(int k) {
    TStringGrid& table = pTable->grid();
    TStringGrid& head = pHead->grid();
    const TableChoice& choice = tableChoice(k);
    table.setColCount(choice.columns);
    head.setColCount(choice.columns);
    pTable->gridModel().setFlagColumns(flagColumns(*choice.table));
    for (int i = 0; i < choice.columns; ++i) {
        head.setColWidths(i, choice.widths[static_cast<std::size_t>(i)]);
        table.setColWidths(i, choice.widths[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < choice.columns; ++i) {
        head.setColsText(i, ansiText(choice.titles[static_cast<std::size_t>(i)]));
    }
}

void TForm1::pBtnAddClick(TObject* /*Sender*/) {
    TStringGrid& table = pTable->grid();
    table.setRowCount(table.RowCount() + 1);
    const int n = table.ColCount();
    for (int c = 0; c < n; ++c) table.setCells(c, table.RowCount() - 1, "");
}

void TForm1::pBtnSaveClick(TObject* /*Sender*/) { save(&loadedIdentity_); }
