#pragma once

#include <QPointer>
#include <QTableView>
#include <memory>

#include "platform/TStringGrid.h"
#include "platform/widgets/GridModel.h"

// The string grid control: a table view of a TStringGrid that it owns, with the grid's
// column widths and rows of one fixed height. Cells are drawn from the grid on demand
// (no per-row measuring), so a grid of 100,000 rows shows and scrolls at once. The grid
// starts as the old control did: 5 columns of width 64 and 5 rows.
class TStringGridView : public QTableView {
    Q_OBJECT

  public:
    explicit TStringGridView(QWidget* parent);
    ~TStringGridView() override;

    TStringGrid& grid() { return grid_; }
    const TStringGrid& grid() const { return grid_; }
    GridModel& gridModel() { return *model_; }

    static constexpr int kRowHeight = 24;

    // Cells edited in place: the editor opens on typing, a double click or F2, and refuses
    // what the grid cannot hold (see GridModel::acceptsText). Off by default.
    void setEditing(bool editing);
    // The leading columns drawn as fixed cells (0 by default).
    void setFixedCols(int fixedCols) { model_->setFixedCols(fixedCols); }

    // Scrolls horizontally with leader, pixel for pixel, so that this grid's columns stay
    // over (or under) the leader's. The leader must outlive the binding.
    void followHorizontalScroll(TStringGridView& leader);

  protected:
    void updateGeometries() override;

  private:
    void applyWidths();
    void takeLeaderRange();

    TStringGrid grid_{5, 5};
    std::unique_ptr<GridModel> model_;  // after grid_: it unbinds from the grid first
    QPointer<TStringGridView> leader_;
};
