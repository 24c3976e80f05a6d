#pragma once

// The journal of a table's unsaved edits, written beside the table file as the grid changes,
// so that a crash loses at most the last moments of work. The format, stated once:
//
//   file    := magic record*
//   magic   := "vehicle-registry journal 1\n"
//   record  := length:u32 checksum:u32 payload[length]      (CRC-32 of the payload)
//   payload := 'B' exists:u8 device:u64 inode:u64 size:u64 modifiedNs:i64 hash:u64 cols:u32
//                  (the first record: the file identity the steps apply to, and its columns)
//            | 'S' sequence:u64 op*                          (one undo step, whole)
//   op      := 'c' col:u32 row:u32 length:u32 bytes          (a cell's new text)
//            | 'i' at:u32 count:u32                          (empty rows inserted)
//            | 'r' at:u32 count:u32                          (rows removed)
//            | 'g' cols:u32 rows:u32 (length:u32 bytes)*     (the grid whole, row by row)
//
// Integers are little-endian. A record is either read whole with its checksum right or it
// ends the journal: a tail torn by a crash is ignored, and never is a step half applied.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/Outcome.h"

// ".vehicle-registry-journal.owners.txt" for "owners.txt", in the same folder.
std::string journalPathOf(const std::string& tableFile);

// The ops of one undo step as they happen, encoded at once (a paste of many cells costs a
// few bytes per cell, no copy of the grid).
class JournalStep {
  public:
    void cellSet(int col, int row, const AnsiString& text);
    void rowsInserted(int at, int count);
    void rowsRemoved(int at, int count);
    // Every cell of grid: for a grid the ops cannot follow (one shown whole in place of
    // another); the step then no longer needs what came before it.
    void gridWhole(const TStringGrid& grid);

    bool empty() const { return ops_.empty(); }
    void clear() { ops_.clear(); }
    // The framed record of this step as step number sequence.
    std::string record(std::uint64_t sequence) const;

  private:
    std::string ops_;
};

// The magic and the first record: the steps that follow apply to the file base, cols wide.
std::string journalStart(const FileIdentity& base, int cols);
// A step's payload (as JournalContents holds it) framed again as a record.
std::string journalRecordOf(std::string_view payload);

// What a journal holds, up to its first torn or damaged record.
struct JournalContents {
    FileIdentity base;
    int cols = 0;
    std::vector<std::string> steps;  // payloads, in order
    std::uint64_t lastSequence = 0;
    bool tornTail = false;  // bytes after the last whole record were ignored
};

// Reads the bytes of a journal; nullopt when they do not begin with a whole first record.
std::optional<JournalContents> parseJournal(std::string_view bytes);
// The journal of tableFile, read without following a link; nullopt as parseJournal, or when
// there is none: a file under its name that this user did not make, or that has another
// name too (folder_files::isOwnSoleFile), is none.
std::optional<JournalContents> readJournal(const std::string& tableFile);

// Applies one step's payload to grid. False, with the grid changed up to the op that did not
// fit (a row or column outside it), for a step that is not of this grid.
bool replayStep(std::string_view payload, TStringGrid& grid);

// True if a journal for tableFile exists, as readJournal would take it; its modification
// time in seconds since the epoch then goes to modified (if given).
bool hasJournal(const std::string& tableFile, long long* modified = nullptr);
