#pragma once

#include <QModelIndexList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/rows/RowJudging.h"
#include "platform/AnsiString.h"
#include "platform/widgets/GridView.h"

class ReferenceWatch;
class StatusLine;
class TableSession;

// What the window tells about rows before a save, by the shown table's rules: each row is
// marked with why a save would leave it out (judged again as its rows or the files it refers
// to change), the current row's reason is said in the status line, a reference cell offers
// the keys it can take, a text a cell cannot hold is said to be refused, and a changed or
// deleted key is said to leave records of other tables pointing at nothing.
//
// Needs the window (whose activation makes it look at the referenced files again), the data
// grid, the session (which table is shown) and the status line; all must outlive it. The form
// owns it.
class RowWarnings : public QObject {
  public:
    RowWarnings(QWidget& window, TStringGridView& table, const TableSession& session,
                StatusLine& status);
    ~RowWarnings() override;
    RowWarnings(const RowWarnings&) = delete;
    RowWarnings& operator=(const RowWarnings&) = delete;

    // Every row judged again now (the files it refers to may have changed).
    void rejudge();
    // The keys of the rows that cells are in, each once.
    std::vector<AnsiString> keysOfRows(const QModelIndexList& cells) const;
    // Says how many records of other tables refer to keys, of rows that were deleted or that
    // were changed.
    void reportReferences(const std::vector<AnsiString>& keys, bool deleted);

  private:
    void cellChanging(int col, int row);
    // Every row judged again once this turn of the event loop is over.
    void rejudgeSoon();
    void sayMarkOf(int row);

    TStringGridView& table_;
    const TableSession& session_;
    StatusLine& status_;
    QPointer<ReferenceWatch> watch_;       // on the window
    GridKeys keyIndex_;                    // of the data grid, for the repeated-key warning
    std::vector<AnsiString> changedKeys_;  // keys changed in this turn of the event loop
    bool rejudgePending_ = false;
    int markSaid_ = -1;  // the status line's count of messages when it was given a mark
};
