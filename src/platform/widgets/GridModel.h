#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/TStringGrid.h"

// What a row is marked for: why a save would leave it out, or a warning of what it would
// write differently; the cell at column is the one to blame. An empty text: no mark.
struct RowMark {
    QString text;
    int column = -1;
    bool warning = false;
};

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
    bool isEditable() const { return editable_; }
    // The leading columns drawn as fixed (title) cells; they are never editable.
    void setFixedCols(int fixedCols) { fixedCols_ = fixedCols; }
    // Columns that hold a flag: shown as a check box, checked exactly when the trimmed text is
    // "1" (as the tables read a flag), and set by it to "1" or "0". None by default.
    void setFlagColumns(std::vector<int> columns);
    bool isFlag(int col) const;
    // A rule that every text taken from the user must pass besides the encoding, given the
    // bytes it would be stored as. None by default.
    void setTextRule(std::function<bool(const AnsiString&)> rule) { textRule_ = std::move(rule); }

    // Says, for each row first..last, why a save would leave it out or what it would change,
    // or an empty mark. The view tints such rows, the blamed cell more strongly, and shows
    // the text as their tooltip.
    using RowJudge = std::function<std::vector<RowMark>(const TStringGrid&, int first, int last)>;
    // Sets the judge (none: no row is marked) and forgets every mark.
    void setRowJudge(RowJudge judge);
    // Forgets every mark, so that each row is judged again when it is next shown: for when
    // the files that the judge reads may have changed.
    void rejudge();
    static constexpr int kJudgedTogether = 256;  // rows judged in one go, as painting asks

    // A note drawn greyed after the text of a cell (in place of it when the cell is empty):
    // never a cell's text, never saved or copied. Given the column, the grid row and the text
    // it is for (the cell's own, or one being typed into it); an empty note: none. Asked for
    // the cells shown only. None by default.
    using CellNotes = std::function<QString(int col, int row, const AnsiString& text)>;
    void setCellNotes(CellNotes notes) { notes_ = std::move(notes); }
    bool hasNotes() const { return static_cast<bool>(notes_); }
    QString noteOf(int col, int row, const AnsiString& text) const;
    static constexpr int kNoteRole = Qt::UserRole + 1;  // the note of a cell's own text
    // The title row (row 0) of column col shows an arrow after its text: up for an ascending
    // sort, down for a descending one; col -1 shows none.
    void setSortIndicator(int col, Qt::SortOrder order);

    // True if text can go into a cell: it has a Windows-1251 form and passes the text rule.
    bool acceptsText(const QString& text) const;

    // The rows the model shows: all of the grid's, but while a load shows its first rows.
    int shownRows() const { return shownSoFar_ >= 0 ? shownSoFar_ : grid_.RowCount(); }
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
    // The text of the cell at col, row is about to change: the grid still holds the old one.
    // dataChanged follows once it has changed.
    void cellChanging(int col, int row);

  private:
    void gridAboutToReset() override;
    void gridReset() override;
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void cellAboutToChange(int col, int row) override { emit cellChanging(col, row); }
    void cellChanged(int col, int row) override;
    void columnWidthChanged(int col) override;
    void gridShownSoFar(int rows, bool last) override;

    bool isFixed(int col) const { return col < fixedCols_; }

  public:
    // The mark of grid row row, judging it (with the rows after it) if not yet known; none while
    // the grid's load goes on.
    const RowMark& markOf(int row) const;

  private:
    void emitRowChanged(int row);

    TStringGrid& grid_;
    bool editable_ = false;
    int fixedCols_ = 0;
    std::vector<int> flagColumns_;
    std::function<bool(const AnsiString&)> textRule_;
    CellNotes notes_;
    RowJudge judge_;
    // One entry per grid row while a judge is set; nullopt: not judged since it changed.
    mutable std::vector<std::optional<RowMark>> marks_;
    std::pair<int, int> pending_{0, -1};  // the rows being inserted or removed
    // The rows shown of a grid whose load goes on (gridShownSoFar), or -1: all of them. Their
    // marks wait until it is whole: a row's judgement may rest on rows not yet read.
    int shownSoFar_ = -1;
    int sortIndicator_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
