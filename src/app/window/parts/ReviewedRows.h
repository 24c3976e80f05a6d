#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "app/TableChoices.h"
#include "platform/TStringGrid.h"

// The rows a save would not write as the grid shows them: left out by the table's rule, or
// written with a number or flag cell other than it shows. A save review asks about them first.
struct ReviewedRow {
    int row = -1;     // grid row
    int column = -1;  // the cell to go to: the failing or changed one
    bool leftOut = false;
    QString record;   // what names the row: the text of its first cell
    QString field;    // the title of column, and for a row left out the text of its cell
    QString outcome;  // what the save would do with it, in plain Russian
};

// The rows of grid, shown as table choice, that a save made now would leave out or write
// otherwise than shown, in grid order. Fully empty rows (the input row, rows added and never
// typed into) are not among them, and neither are rows that only repeat a key: those are
// written as shown. One pass over the grid; references resolved through the kept key indexes.
std::vector<ReviewedRow> reviewedRows(const TableChoice& choice, const TStringGrid& grid);

// The reviewed rows as a table for a view, one line each: row number, record, field and what
// the save would do. Holds a copy of the rows it is given.
class ReviewedRowsModel : public QAbstractTableModel {
  public:
    enum Column : int { Row, Record, Field, Outcome, kColumns };

    explicit ReviewedRowsModel(std::vector<ReviewedRow> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The reviewed row of a line of the model; line must be in range.
    const ReviewedRow& at(int line) const { return rows_[static_cast<std::size_t>(line)]; }

  private:
    std::vector<ReviewedRow> rows_;
};
