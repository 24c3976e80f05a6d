#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "platform/TStringGrid.h"

// A Qt table model over the cells of one TStringGrid, read on demand: the grid keeps the
// texts and the model converts only the cells that are shown, so a grid of any size costs
// nothing here per row. It follows the grid's changes as its one observer. The grid must
// outlive the model.
class GridModel : public QAbstractTableModel, private GridObserver {
    Q_OBJECT

  public:
    explicit GridModel(TStringGrid& grid, QObject* parent = nullptr);
    ~GridModel() override;
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    TStringGrid& grid() { return grid_; }

    // Whether the user may change the cells (false by default).
    void setEditable(bool editable) { editable_ = editable; }
    // The leading columns drawn as fixed (title) cells; they are never editable.
    void setFixedCols(int fixedCols) { fixedCols_ = fixedCols; }
    // A rule that every text taken from the user must pass besides the encoding, given the
    // bytes it would be stored as. None by default.
    void setTextRule(std::function<bool(const AnsiString&)> rule) { textRule_ = std::move(rule); }

    // True if text can go into a cell: it has a Windows-1251 form and passes the text rule.
    bool acceptsText(const QString& text) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Takes the edit role only. Returns false, leaving the cell as it was, for a text that
    // acceptsText refuses.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    // The grid's width of column col changed to width.
    void widthChanged(int col, int width);

  private:
    void gridAboutToReset() override;
    void gridReset() override;
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void cellChanged(int col, int row) override;
    void columnWidthChanged(int col) override;

    bool isFixed(int col) const { return col < fixedCols_; }

    TStringGrid& grid_;
    bool editable_ = false;
    int fixedCols_ = 0;
    std::function<bool(const AnsiString&)> textRule_;
};
