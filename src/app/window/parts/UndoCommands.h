#pragma once

// Undo and redo of every change of the data grid, on a QUndoStack: the recorder turns the
// grid's own notifications into steps, so that typing, paste, clearing, adding, inserting and
// deleting rows are all undoable without each command knowing about undo; a table shown in
// place of another (a choice, a reload, a restore) is one step that keeps the grid it replaced
// as its file's identity and the edits over it. Each step tells the memory it holds, and can
// give it up when the history grows past its bound (UndoBound).

#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/window/parts/GridEdits.h"
#include "platform/widgets/GridView.h"
#include "storage/Outcome.h"
#include "storage/RecoveryFile.h"

// A step of the history that can say what it holds and give it up: a step fallen off the
// history's bound does nothing when undone or redone, and the steps below it neither.
class HeldStep {
  public:
    virtual ~HeldStep() = default;
    virtual std::size_t bytes() const = 0;
    // Gives up what the step holds; it is then fallen.
    virtual void fallOff() = 0;
    bool fallen() const { return fallen_; }

  protected:
    bool fallen_ = false;
};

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
// (for the next save's change check and to read it again) and whether it held unsaved edits.
// The grid is kept as the edits over its file; whole (copy) only when the file had changed
// since it was loaded (fileChanged) or the grid cannot be told as edits (a change of it as a
// whole, such as a restore).
struct TableState {
    int table = -1;
    GridEdits edits;                // when there is no copy
    std::optional<GridCells> copy;  // the grid whole, if kept
    bool fileChanged = false;       // the copy is kept because the file changed since its load
    FileIdentity identity;
    bool modified = false;
    int cleanAt = -1;  // the undo stack's index where it held no unsaved edits, if any
    const QUndoCommand* cleanCommand = nullptr;  // the command that led there
    // With a copy: the bytes of the file as loaded or saved (identity's), for a merge with a
    // later version. A state kept as edits reads them again with its file.
    std::shared_ptr<const std::string> loadedBytes;

    int rows() const { return copy ? copy->rows : edits.rows(); }
    std::size_t bytes() const;
};

// One table shown in place of another (or of itself, reloaded), pushed once it is shown: undo
// shows the one before again, redo the one after, through show. The one after is taken
// (through capture) only when undone: every later step has been undone by then, so the window
// shows exactly it, and a switch costs one copy of a grid instead of two.
class TableShownCommand : public QUndoCommand, public HeldStep {
  public:
    TableShownCommand(const QString& text, TableState before,
                      std::function<void(const TableState&)> show,
                      std::function<TableState()> capture);
    void undo() override;
    void redo() override;
    const TableState& before() const { return before_; }
    std::size_t bytes() const override { return before_.bytes() + after_.bytes(); }
    // Forgets both tables; the one before is no more than which table it was.
    void fallOff() override;

  private:
    TableState before_;
    TableState after_;
    std::function<void(const TableState&)> show_;
    std::function<TableState()> capture_;
    bool done_ = true;  // pushed after it was done: the first redo does nothing
};
