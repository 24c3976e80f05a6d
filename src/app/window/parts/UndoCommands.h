#pragma once

// Undo and redo of every change of the data grid, on a QUndoStack: the recorder turns the
// grid's own notifications into steps, so that typing, paste, clearing, adding, inserting and
// deleting rows are all undoable without each command knowing about undo; a table shown in
// place of another (a choice, a reload, a restore) is one step that keeps both grids whole.

#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/widgets/GridView.h"
#include "storage/Outcome.h"
#include "storage/RecoveryFile.h"

// One change of the grid and what it replaced.
struct CellStep {
    int col;
    int row;
    AnsiString before;
    AnsiString after;
};
struct RowsInserted {
    int at;
    int count;  // empty rows
};
struct RowsRemoved {
    int at;
    GridCells rows;  // the removed rows, whole
};
struct GridReplaced {  // a change of the grid as a whole (a reset)
    GridCells before;
    GridCells after;
};
using GridStep = std::variant<CellStep, RowsInserted, RowsRemoved, GridReplaced>;

// Records the changes of view's grid on stack. The changes made in one turn of the event loop
// (one paste, one typed cell with the input row it adds) are one undo step. Both must outlive
// the recorder, which the view owns.
class GridEditRecorder : public QObject {
  public:
    GridEditRecorder(TStringGridView& view, QUndoStack& stack);

    // While one lives, the grid's changes are not recorded: for loads, which are recorded as
    // a whole (TableShown), and for undo and redo themselves.
    class Pause {
      public:
        explicit Pause(GridEditRecorder& recorder) : recorder_(recorder) { ++recorder_.paused_; }
        ~Pause() { --recorder_.paused_; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

      private:
        GridEditRecorder& recorder_;
    };

    // While one lives, the grid's changes join the undo step that led to where the stack
    // stands, so that redoing that step leads to the grid as they leave it and they are no
    // step of their own: for making the grid show what a save wrote. When that step is no edit
    // of the grid (none, or a table shown, whose redo shows the grid as it was when undone),
    // they are recorded nowhere.
    class Amend {
      public:
        explicit Amend(GridEditRecorder& recorder);
        ~Amend();
        Amend(const Amend&) = delete;
        Amend& operator=(const Amend&) = delete;

      private:
        GridEditRecorder& recorder_;
        bool paused_ = false;
    };

    // The next change starts a new undo step.
    void endStep() { ++step_; }

  private:
    void record(GridStep step);

    TStringGridView& view_;
    QUndoStack& stack_;
    int paused_ = 0;
    int step_ = 0;
    bool stepEnding_ = false;
    bool amending_ = false;               // an Amend lives: no new step follows by itself
    std::optional<CellStep> changing_;    // the cell about to change, until it has
    std::optional<GridCells> resetting_;  // the grid before a reset, until it ends
};

// A table as the window shows it: which one, its grid, the file identity it was loaded with
// (for the next save's change check) and whether it held unsaved edits.
struct TableState {
    int table = -1;
    GridCells grid;
    FileIdentity identity;
    bool modified = false;
    int cleanAt = -1;  // the undo stack's index where it held no unsaved edits, if any
    const QUndoCommand* cleanCommand = nullptr;  // the command that led there
    // The bytes of the file as loaded or saved (identity's), for a merge with a later version.
    std::shared_ptr<const std::string> loadedBytes;
};

// One table shown in place of another (or of itself, reloaded), pushed once it is shown: undo
// shows the one before again, redo the one after, through show. The one after is taken
// (through capture) only when undone: every later step has been undone by then, so the window
// shows exactly it, and a switch costs one copy of a grid instead of two.
class TableShownCommand : public QUndoCommand {
  public:
    TableShownCommand(const QString& text, TableState before,
                      std::function<void(const TableState&)> show,
                      std::function<TableState()> capture);
    void undo() override;
    void redo() override;
    const TableState& before() const { return before_; }

  private:
    TableState before_;
    TableState after_;
    std::function<void(const TableState&)> show_;
    std::function<TableState()> capture_;
    bool done_ = true;  // pushed after it was done: the first redo does nothing
};
