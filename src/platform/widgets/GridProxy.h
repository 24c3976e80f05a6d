#pragma once

#include <QAbstractProxyModel>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TStringGrid.h"
#include "platform/widgets/GridModel.h"

// A text looked for in cells: its Windows-1251 bytes, compared without regard to letter case,
// to Latin and Cyrillic letters that look alike (a plate typed on either keyboard layout) and
// to blanks (a plate or number with a space inside or not), through a table of bytes, so that
// a search reads the grid's own bytes and converts nothing per cell.
class CellNeedle {
  public:
    // An empty needle is found in every text.
    explicit CellNeedle(const AnsiString& bytes = {});

    // A needle found in no text: what is looked for when the text has no Windows-1251 form.
    static CellNeedle nothing();

    bool isEmpty() const { return folded_.empty() && !nothing_; }
    bool foundIn(std::string_view text) const;
    bool foundIn(const AnsiString& text) const { return foundIn(std::string_view(text.str())); }
    // Whether every text this needle is found in holds other too (this one contains it).
    bool narrows(const CellNeedle& other) const;

    // Byte b in lower case, as the needle compares it.
    static unsigned char fold(unsigned char b) { return foldTable()[b]; }

  private:
    static const std::array<unsigned char, 256>& foldTable();
    std::string folded_;  // searched bytes (see LookAlikes.h), blanks left out
    bool nothing_ = false;
};

// The order and selection of rows that the data grid's view shows, over the grid's model:
// rows can be sorted by one column and filtered to those holding a text, while the grid
// itself keeps its order, which a save writes. Rows whose cells are all empty (the input row,
// rows just added) always pass the filter, so that there is a row to type into. Edits do not
// move or hide a row until the filter or sort is set again. The model must outlive this.
//
// It keeps the grid rows it shows in one vector and tells the view of a new filter or sort in
// one layout change, the current cell and the selection following their rows: a pass over a
// million rows costs the filter's own look at the cells and little more.
class GridProxy : public QAbstractProxyModel {
    Q_OBJECT

  public:
    explicit GridProxy(GridModel& model, QObject* parent = nullptr);

    // Shows only the rows holding needle, in column column or (-1) in any; an empty needle
    // shows every row.
    void setFilter(const CellNeedle& needle, int column);
    bool filtering() const { return !needle_.isEmpty(); }

    // Whether grid row row holds needle in column column, or (-1) in any of its cells.
    bool rowHolds(int row, const CellNeedle& needle, int column) const;

    // The grid row shown at row viewRow, and the row that shows grid row gridRow (-1: hidden).
    int gridRow(int viewRow) const;
    int viewRow(int gridRow) const;

    // Sorts by column (-1: the grid's order). Empty cells come first, then numbers (digits
    // alone) by value, then other texts by letters without regard to case, Ё next to Е.
    // Rows with equal keys keep the grid's order, either way; the input row (the grid's last
    // row, when empty) stays last.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

  private:
    bool isEmptyRow(int row) const;
    // Whether grid row row holds needle_ in column_ (kHeld), is empty (kEmptyRow) or neither.
    static constexpr char kNeither = 0;
    static constexpr char kHeld = 1;
    static constexpr char kEmptyRow = 2;
    char judge(int row) const;
    bool passes(int row) const;
    // Shows the rows that pass the filter, in the sort's order, as one layout change.
    void relayout();
    void takeRows();
    void sourceRowsAboutToBeInserted(int first, int last);
    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);

    const TStringGrid& grid_;
    const GridModel& model_;
    CellNeedle needle_;
    int column_ = -1;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    // Without a filter or a sort the view's rows are the grid's and rows_ is empty; otherwise
    // rows_ holds the grid row of each view row (-1 for a row the grid has just removed).
    bool gridOrder_ = true;
    std::vector<int> rows_;
    mutable std::vector<int> viewRows_;  // the inverse of rows_, made when first asked for
    mutable bool viewRowsValid_ = false;
    // Per grid row, its judge() of needle_ in column_, while the grid has not changed since
    // the filter was set: typing one more letter then looks only among the rows that held the
    // text before.
    std::vector<char> holds_;
    bool holdsValid_ = false;
};
