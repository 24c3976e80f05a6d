#pragma once

// What a load or a save did, as values the window can turn into a line of text and tests can
// assert: in place of a bare bool, which could not say why a save did not happen.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/RowFault.h"

// A system call that failed: which call, its errno and the path it was given.
struct SystemError {
    std::string call;  // "open", "write", "fsync", "rename", ...
    int error = 0;     // errno as the call left it
    std::string path;

    // "write transports.txt: No space left on device" (strerror's English text).
    std::string describe() const;
};

// Which file a table was read from, to notice at the next save whether someone else has
// changed it since. A file that did not exist has exists == false and nothing else set.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // modification time in nanoseconds since the epoch
    std::uint64_t hash = 0;       // of the bytes read (0 when unknown)

    // Same file with the same contents as far as the fields known on both sides tell: a hash
    // of 0 on either side is not compared.
    bool sameAs(const FileIdentity& other) const;
};

// Something that went less well than asked but did not stop a replacement.
struct ReplacementNote {
    enum class Kind {
        BackupNotMade,        // the old version could not be kept in the backup folder
        OwnerNotKept,         // the new file could not be given the old file's owner or group
        LockNotTaken,         // the file system has no locks: other saves were not kept out
        BackupFolderNotOurs,  // the backup folder is a link or another user's: not used
        ClockBehind,          // a backup is named later than now (error.path): the clock went back
    };
    Kind kind;
    SystemError error;
};

// What replacing a file whole did. Without error (and refusal) the path now holds the new
// content.
struct FileReplacement {
    enum class Refusal {
        None,
        NotRegularFile,      // the name holds a directory, FIFO, device or socket
        ChangedOnDisk,       // the file is not the one the caller expected
        Locked,              // another save of the folder held its lock too long
        LinkOfAnotherOwner,  // a link on the way (error.path) is neither the saver's nor
                             // its target's owner's: not followed
    };
    Refusal refusal = Refusal::None;
    std::optional<SystemError> error;  // the failed call; also the cause of a refusal
    std::vector<ReplacementNote> notes;
    std::string backup;  // the backup made of the old version, if one was made

    bool ok() const { return refusal == Refusal::None && !error.has_value(); }
    explicit operator bool() const { return ok(); }
};

// One grid row that a save left out, and why.
struct LeftOutRow {
    int row = -1;
    RowFault fault;
};

struct SaveOutcome {
    enum class Status {
        Written,              // the file holds the rows that pass the rule
        GridTooNarrow,        // the grid has fewer columns than the table: nothing done
        ReferenceUnreadable,  // a file the references are looked up in cannot be read
        NotRegularFile,       // a directory, FIFO, device or socket stands under the name
        ChangedOnDisk,        // the file differs from what was loaded: not written over
        Locked,               // another save of the folder held its lock too long
        LinkOfAnotherOwner,   // the name is a link another user made to a file not theirs
        SystemFailure,        // a system call failed: the file is as it was
        NotPermitted,         // a database: this role may only read the registry
        ServerFailure,        // a database: the server refused or failed (serverMessage)
    };
    Status status = Status::Written;
    int rowsWritten = 0;
    std::vector<LeftOutRow> leftOut;     // in grid order, empty rows among them
    std::string reference;               // ReferenceUnreadable: that file's name
    std::optional<SystemError> error;    // SystemFailure, and the cause of other refusals
    std::vector<ReplacementNote> notes;  // Written: what went less well than asked
    std::string backup;                  // Written: the backup of the replaced version
    FileIdentity written;                // Written: the file as it now stands
    // Written: the bytes the file now holds, shared and never changed, for whoever keeps the
    // version saved (a later three-way merge takes it as the base).
    std::shared_ptr<const std::string> bytes;
    std::string serverMessage;  // NotPermitted, ServerFailure: the server's words

    bool ok() const { return status == Status::Written; }
};

// How a save ended, from how the replacement of its file ended.
inline SaveOutcome::Status saveStatusOf(const FileReplacement& replacement) {
    switch (replacement.refusal) {
        case FileReplacement::Refusal::NotRegularFile:
            return SaveOutcome::Status::NotRegularFile;
        case FileReplacement::Refusal::ChangedOnDisk:
            return SaveOutcome::Status::ChangedOnDisk;
        case FileReplacement::Refusal::Locked:
            return SaveOutcome::Status::Locked;
        case FileReplacement::Refusal::LinkOfAnotherOwner:
            return SaveOutcome::Status::LinkOfAnotherOwner;
        case FileReplacement::Refusal::None:
            break;
    }
    return replacement.error ? SaveOutcome::Status::SystemFailure : SaveOutcome::Status::Written;
}

// Where reading a file ended before its end: at the start of the record that could not be
// read, with the bytes from there on left unread.
struct ReadingStop {
    std::size_t offset = 0;  // byte offset of the record that could not be read
    int line = 1;            // its line, counted from 1
    std::size_t bytesLeft = 0;
};

struct LoadOutcome {
    enum class Status {
        Read,            // the file was read (possibly ending early, see stop)
        Missing,         // no file under the name: the table is empty
        NotRegularFile,  // a directory, FIFO, device or socket under the name: not read
        SystemFailure,   // it exists but could not be opened or read
        ServerFailure,   // a database: the server refused or failed (serverMessage)
    };
    Status status = Status::Read;
    int records = 0;
    std::optional<ReadingStop> stop;   // reading ended before the end of the file
    std::optional<SystemError> error;  // NotRegularFile, SystemFailure
    FileIdentity identity;             // what was read, for the next save to compare
    // Read, by a load asked to keep them (TableInfo::loadKeeping): the bytes read, shared and
    // never changed; held on to, they are the version loaded without reading the file again.
    std::shared_ptr<const std::string> bytes;
    std::string serverMessage;  // ServerFailure: the server's words

    bool complete() const { return status != Status::Read || !stop.has_value(); }
};
