#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/widgets/GridView.h"

// Tells whether a grid differs from what it held when it was last marked clean (after a load
// or a save). It keeps no copy of the grid: only the rows touched since then, each with the
// original texts of its touched cells, and where rows were added. An edit costs the work of
// its own row, so a paste of many cells costs as many rows' work; typing a text back as it
// was counts as no change, and so does deleting a row that was added. Deleting a row that was
// there, or a change of the grid as a whole (a reset, another column count), counts as a
// modification until the grid is next marked clean. Which rows of the clean grid the rows
// now are stays known through deletions (rowOrigins), until the grid changes as a whole.
class EditTracker : public QObject {
  public:
    // onModified is called with the new state whenever it changes. view must outlive this.
    EditTracker(TStringGridView& view, std::function<void(bool modified)> onModified);

    // The grid as it is now is the unmodified state.
    void markClean();
    bool modified() const { return modified_; }
    // The rows of the grid as it is now whose cell in column col was edited since it was
    // marked clean and differs from then, each with that cell's text then, in row order.
    // Empty once the rows can no longer be told apart (a row that was there was deleted, the
    // grid was reset).
    std::vector<std::pair<int, AnsiString>> originalsOf(int col) const;

    // The rows of the grid as it is now that were touched or added since it was marked clean,
    // ascending (a touched row may hold its clean texts again); nullopt when the tracker can no
    // longer tell (a row that was there was deleted, or the grid changed as a whole).
    std::optional<std::vector<int>> changedRows() const;
    // Rows the file does not hold although the grid was just marked clean (a save left them
    // out): they count as rows added since, so the grid stays modified until they are saved
    // or deleted.
    void markUnsaved(const std::vector<int>& rows);

    // Where the rows of the grid as it is now come from, row 0 first: runs of rows that hold
    // clean rows unchanged (from: the first one's index in the clean grid) and runs of rows
    // added or touched since (from: -1). nullopt once the grid changed as a whole.
    struct RowRun {
        int from;
        int count;
    };
    std::optional<std::vector<RowRun>> rowOrigins() const;

  private:
    // A row that was there when the grid was marked clean and has been edited since.
    struct Touched {
        std::vector<std::pair<int, AnsiString>> original;  // column and text, each column once
    };

    void cellChanging(int col, int row);
    void judgePending();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void lose();
    // The row's index in the clean grid, or -1 for a row added since.
    int cleanRow(int row) const;
    void update();

    TStringGridView& view_;
    std::function<void(bool)> onModified_;
    std::vector<int> addedRows_;                // rows added since, ascending
    std::vector<int> deletedRows_;              // rows of the clean grid deleted, ascending
    std::unordered_map<int, Touched> touched_;  // by row of the clean grid; differ from it
    std::vector<std::pair<int, int>> pending_;  // (row, clean row) changing, not yet judged
    bool lost_ = false;  // the clean rows cannot be told any more: modified until marked clean
    // A clean row was deleted: modified until marked clean, and the answers about rows that
    // predate it are not given, as before deletions were followed.
    bool cleanDeleted_ = false;
    bool modified_ = false;
};
