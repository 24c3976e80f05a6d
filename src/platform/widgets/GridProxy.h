#pragma once

#include <QSortFilterProxyModel>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/TStringGrid.h"
#include "platform/widgets/GridModel.h"

// A text looked for in cells: its Windows-1251 bytes, compared without regard to letter case
// (Latin and Cyrillic) through a table of bytes, so that a search reads the grid's own bytes
// and converts nothing per cell.
class CellNeedle {
  public:
    // An empty needle is found in every text.
    explicit CellNeedle(const AnsiString& bytes = {});

    // A needle found in no text: what is looked for when the text has no Windows-1251 form.
    static CellNeedle nothing();

    bool isEmpty() const { return folded_.empty() && !nothing_; }
    bool foundIn(const AnsiString& text) const;
    // Whether every text this needle is found in holds other too (this one contains it).
    bool narrows(const CellNeedle& other) const;

    // Byte b in lower case, as the needle compares it.
    static unsigned char fold(unsigned char b) { return foldTable()[b]; }

  private:
    static const std::array<unsigned char, 256>& foldTable();
    std::string folded_;
    bool nothing_ = false;
    bool exact_ = true;             // no byte of the needle has another case
    unsigned char firstOther_ = 0;  // the other case of the first byte (or the byte itself)
};

// The order and selection of rows that the data grid's view shows, over the grid's model:
// rows can be sorted by one column and filtered to those holding a text, while the grid
// itself keeps its order, which a save writes. Rows whose cells are all empty (the input row,
// rows just added) always pass the filter, so that there is a row to type into. Edits do not
// move or hide a row until the filter or sort is set again. The model must outlive this.
class GridProxy : public QSortFilterProxyModel {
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
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    bool isEmptyRow(int row) const;
    bool showsGridOrder() const;

    const TStringGrid& grid_;
    CellNeedle needle_;
    int column_ = -1;
    // Per grid row, whether it holds needle_ in column_, while the grid has not changed since
    // the filter was set: typing one more letter then looks only among the rows that held the
    // text before.
    std::vector<char> holds_;
    bool holdsValid_ = false;
    std::vector<std::string> keys_;  // each grid row's sort key, while a sort runs
};
