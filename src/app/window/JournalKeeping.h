#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "platform/widgets/GridView.h"
#include "storage/EditJournal.h"
#include "storage/JournalWriter.h"

class StatusLine;
class TableSession;

// Keeps a journal of the shown table's unsaved edits beside its file as the clerk types
// (EditJournal.h), so that a crash loses at most the last moments: every change of the data
// grid made in one turn of the event loop (one undo step, or its undo or redo) is one record,
// handed to a writer thread that writes and syncs it (JournalWriter.h), well within 2 s.
//
// A journal begins at the first edit after the grid was last the file's (a load, a save, an
// undo back to it) and names that file; a grid the steps cannot follow from the file (a table
// shown whole in place of another by undo, a restore from a recovery file, a save that left
// rows out) begins it with the grid whole. The journal goes when the grid is the file's again
// or when the window closes normally, the recovery file then taking over (RecoveryKeeping);
// a table left for another keeps its journal until it is edited again or the window closes.
// A journal that cannot be written is said in the status line; editing goes on.
//
// Needs the session, the data grid and the status line, which must outlive it. The form
// owns it.
class JournalKeeping : public QObject {
  public:
    JournalKeeping(TableSession& session, TStringGridView& table, StatusLine& status,
                   std::chrono::milliseconds syncInterval = std::chrono::milliseconds(500));
    ~JournalKeeping() override;

    // When the journal of table k was last written, if there is one (seconds since the epoch).
    std::optional<long long> kept(int k) const;
    // Puts back the edits journaled for table k as one undoable step: onto the table as its
    // file holds it when that is the file the journal began from; else onto the file as it
    // is, with a warning to check them, and the journal stays until the table is saved.
    void restore(int k);
    // The window closes or leaves its folder with the unsaved edits kept in recovery files
    // (or given up): the journals written are not needed any more.
    void letGo();
    // Ends the step under way and waits until every step is written and synced (for tests
    // and benchmarks).
    void flush();
    const JournalWriter& writer() const { return *writer_; }

  private:
    // The grid changed (edit: by a change the steps can say); its step ends with the turn.
    void changed(bool edit);
    void stepEnds();
    void cleanPoint();
    void leaving();
    void saved(int k, bool written);
    void failed(const SystemError& error);
    std::string fileOf(int k) const;  // absolute: the folder may change

    TableSession& session_;
    TStringGridView& table_;
    StatusLine& status_;
    std::unique_ptr<JournalWriter> writer_;
    JournalStep step_;          // the changes of this turn of the event loop, not yet handed over
    bool stepEnding_ = false;   // the end of the step is queued
    std::optional<std::pair<int, int>> changing_;  // the cell about to change, until it has
    bool edited_ = false;       // the grid was edited since the step or reset before
    int live_ = -1;             // the table whose journal is open, or -1
    FileIdentity base_;         // of the file the grid was last the same as
    bool derailed_ = true;      // the grid is not the file's plus the steps since
    std::uint64_t sequence_ = 0;
    std::set<std::string> written_;  // journals this window made
    std::chrono::steady_clock::time_point retryAt_{};  // after a failure, not before
    bool reported_ = false;     // a failure is said until a journal is written again
};
