#pragma once

#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>

#include "platform/TStringGrid.h"
#include "platform/widgets/GridModel.h"
#include "platform/widgets/GridProxy.h"
#include "platform/widgets/KeyPopup.h"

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
    // What the view shows of the grid: its rows sorted and filtered, the grid left in its
    // order. Every index of the view is one of its; the members below map them to grid rows.
    GridProxy& gridProxy() { return *proxy_; }

    static constexpr int kRowHeight = 24;

    // Cells edited in place: the editor opens on typing, a double click or F2, and refuses
    // what the grid cannot hold (see GridModel::acceptsText). Off by default.
    void setEditing(bool editing);
    // The leading columns drawn as fixed cells (0 by default).
    void setFixedCols(int fixedCols) { model_->setFixedCols(fixedCols); }

    // The key list the cell editor of column col offers (see KeyPopup: shown as the editor
    // opens, filtered as the user types, who may still type anything else; a choice with one
    // Enter or a click commits the cell); nullptr offers nothing. Asked each time an editor
    // opens.
    using KeyLists = std::function<std::unique_ptr<KeyListModel>(int col)>;
    void setKeyLists(KeyLists keyLists);

    // Ends an open cell edit, keeping what was typed (if the grid takes it).
    void commitEdit();

    // Block editing; every change goes through the model, so it refuses what typing would.
    // The selected cells (or the current one) as tab-separated rows, one line per row.
    QString selectedText() const;
    // What a paste did.
    struct PasteResult {
        int refused = 0;       // cells left as they were: the grid cannot hold their text
        QString firstRefused;  // the first such text
        QString dropped;       // characters without a Windows-1251 code, left out of texts
        int shortened = 0;     // cells pasted without those characters
    };
    // Puts tab-separated rows into the grid from the current cell on, adding rows as needed,
    // and ends with an empty input row; columns past the last are dropped. A text with characters that Windows-1251 has no
    // code for goes in without them; a text the grid still cannot hold leaves its cell as it
    // was.
    PasteResult pasteText(const QString& text);
    // Empties the text of the selected cells.
    void clearSelectedCells();
    // Removes the rows that hold selected cells. The grid still ends with an empty row, for
    // input, afterwards.
    void deleteSelectedRows();

    // Makes the cell in column col of grid row gridRow current, scrolls to it and gives the
    // grid the focus.
    void goToRow(int gridRow, int col = 0);
    // Inserts an empty row above the current one (at the top when there is none) and goes to
    // it, keeping the column.
    void insertRowAtCurrent();
    // Inserts an empty row just above the input row (the last row, when empty), so that the
    // input row stays last and empty, and goes to the new row's first cell; without an input
    // row the new row is appended (and is one).
    void addRowBeforeInputRow();

    // Column edges can be dragged with the mouse (widths at least kMinColWidth); a double
    // click on an edge raises dividerDoubleClicked. Off by default.
    void setColumnsResizable(bool resizable);
    static constexpr int kMinColWidth = 8;
    // The width that shows every cell of column col among the rows in sight whole.
    int widthToFit(int col) const;

    // Scrolls horizontally with leader, pixel for pixel, so that this grid's columns stay
    // over (or under) the leader's. The leader must outlive the binding.
    void followHorizontalScroll(TStringGridView& leader);

  signals:
    // The cell editor refused text: the grid cannot hold it (see GridModel::acceptsText).
    void textRefused(const QString& text);
    // What the user typed into the cell at col of grid row row is in the grid now (an
    // editor's commit, not a paste, undo or load); the input row that follows is not yet.
    void cellTyped(int col, int row);
    // The user double-clicked the right edge of column col.
    void dividerDoubleClicked(int col);

  protected:
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;
    // Tab on the last cell of the last row goes on to a new empty row, as spreadsheets do,
    // instead of wrapping to the top (when cells are editable).
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Ctrl+Tab and Ctrl+Shift+Tab leave the grid for the next or previous control; Enter on
    // a cell goes to the one below (when cells are editable).
    void keyPressEvent(QKeyEvent* event) override;
    // Enter in the cell editor commits the text and, as a spreadsheet does, goes on to the
    // cell below (the new input row, when it was typed into the input row).
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    friend class CellDelegate;

    // The column whose right edge is at viewport position x (give or take a few pixels), or -1.
    int dividerAt(int x) const;
    static bool leavesGrid(const QKeyEvent& event);
    // Past the item view, whose own version moves between cells.
    void leaveGrid(bool next) { QAbstractScrollArea::focusNextPrevChild(next); }
    // Appends an empty row when the last one is not empty, so that there is one for input.
    void keepInputRow();
    // The cell below the current one made current, if there is one.
    void goDown();
    bool isEmptyRow(int row) const;
    QModelIndexList selectedCells() const;
    void applyWidths();
    void takeLeaderRange();

    TStringGrid grid_{5, 5};
    std::unique_ptr<GridModel> model_;  // after grid_: it unbinds from the grid first
    std::unique_ptr<GridProxy> proxy_;  // after model_: it lets go of the model first
    QPointer<TStringGridView> leader_;
    KeyLists keyLists_;
    QPointer<QWidget> editor_;  // the open cell editor, if any
    bool resizable_ = false;
    int dragged_ = -1;  // the column whose edge is being dragged
};
