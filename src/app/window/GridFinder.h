#pragma once

#include <QMainWindow>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QToolBar>

#include "platform/widgets/GridView.h"

class FindBar;

// Finding rows: the find bar's next and previous, its filter, and sorting by a click on a
// title. All of it goes through the data grid's proxy; the grid keeps its order, which a save
// writes.
//
// Needs the window, at whose bottom it puts the find bar (the window owns the bar), and the
// header and data grids; all must outlive it. The form owns it.
class GridFinder : public QObject {
    Q_OBJECT

  public:
    GridFinder(QMainWindow& window, TStringGridView& head, TStringGridView& table);

    // Opens the find bar (on the shown table's columns) and puts the cursor into its text.
    void open();
    // Goes to the next (or previous) cell holding the find bar's text; opens the bar first if
    // it is closed or holds no text.
    void next(bool forward) { findNext(forward, false); }
    // Before another table is shown: no filter, no sort, the find bar closed.
    void reset();

  signals:
    // Says that a filter or a sort is on, or is empty.
    void viewStateChanged(const QString& state);

  private:
    void close();
    // From the current cell on (fromCurrent) or after it.
    void findNext(bool forward, bool fromCurrent);
    CellNeedle needle() const;
    void applyFilter();
    void sortBy(int col);
    void showViewState();
    // Counts the rows holding the text, once typing pauses: a pass over every row.
    void countSoon();
    void count();

    TStringGridView& head_;
    TStringGridView& table_;
    FindBar* bar_;    // owned by area_
    QToolBar* area_;  // owned by the window
    QTimer filterTimer_;
    QTimer countTimer_;
    // Up to this many rows a filter pass fits in a keystroke (about 10 ms per 100,000 rows).
    static constexpr int kImmediateFilterRows = 100000;
};
