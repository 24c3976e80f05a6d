#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <set>
#include <vector>

#include "platform/widgets/GridView.h"

class JournalKeeping;
class StatusLine;
class TableSession;
struct TableState;

// Keeps unsaved edits outside the window: the shown table's, and those a table switch
// discarded that undo still holds, go to recovery files when the window closes or leaves its
// folder; at start it says which tables have edits kept from before, and puts them back into
// the grid on request. A kept file goes once its table is saved after being put back; the
// others' stay until they are, whatever is saved meanwhile. What a crash left in an edit
// journal (JournalKeeping) is offered and put back the same way, the newer of the two first.
//
// A registry in a database keeps no files beside it: nothing is kept there or offered, and
// leaving it or closing with unsaved edits says so once before it goes on without them.
//
// Needs the session, the data grid, the undo stack and the status line, which must outlive
// it. The form owns it.
class RecoveryKeeping : public QObject {
  public:
    RecoveryKeeping(TableSession& session, TStringGridView& table, QUndoStack& undo,
                    StatusLine& status);

    // Keeps the unsaved edits of every table in recovery files. Returns what went wrong, or
    // an empty text.
    QString keepUnsaved();
    // Whether the window may close: its unsaved edits are kept, or they could not be and it is
    // the second try (the first stays open and says why).
    bool mayClose();

    // A table with unsaved edits kept in the working folder, and when they were kept.
    struct Kept {
        int table;
        QDateTime when;
    };
    std::vector<Kept> kept() const;
    // Says in the status line which tables have unsaved edits kept from before.
    void offerUnsaved();
    // Puts the unsaved edits kept for table k back into the grid (switching to it first), as
    // an undoable step.
    void restoreUnsaved(int k);
    // Another folder is entered: what was put back came from the one left.
    void forgetRestored() { restored_.clear(); }
    // Keeps the table state tells in its recovery file (a step undo gives up); false when it
    // could not be written.
    bool keepState(const TableState& state);
    // Table k was saved; written: its file now holds the grid, and the edits put back are in.
    void tableSaved(int k, bool written);
    // The journals of edits to offer besides the recovery files (none: only those); it must
    // outlive this, or be set back to none.
    void setJournals(JournalKeeping* journals) { journals_ = journals; }

  private:
    // Where no recovery file can be written: the text to say when there are unsaved edits
    // (unsaved) and it was not said since the last save, else an empty text.
    QString cannotKeep(bool unsaved);

    TableSession& session_;
    TStringGridView& table_;
    QUndoStack& undo_;
    StatusLine& status_;
    std::set<int> restored_;    // tables whose kept edits were put back
    JournalKeeping* journals_ = nullptr;
    bool closeAnyway_ = false;
    bool givenUp_ = false;  // told that a database's edits are not kept; a second try goes on  // the unsaved edits could not be kept; a second close discards
};
