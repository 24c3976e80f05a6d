#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "storage/Outcome.h"

// What a replacement does besides writing the new content.
struct ReplaceOptions {
    // The file the caller read: a file that no longer matches it is not written over
    // (Refusal::ChangedOnDisk). Null: whatever stands there is replaced.
    const FileIdentity* expected = nullptr;
    // The bytes of that file as the caller read them, when it still holds them: compared with
    // the file's as they stand instead of hashing these (expected's hash must be of them).
    const std::string* expectedBytes = nullptr;
    // How many old versions of the file to keep in the backup folder beside it (see
    // Backup.h); 0: the replaced version is not kept.
    int keepBackups = 0;
    // How long to wait for another save of the same folder to let go of the folder's lock
    // (see FolderLock.h) before refusing (Refusal::Locked).
    std::chrono::milliseconds lockWait{3000};
    // Asked between tries while another save holds the lock (every few milliseconds), so that
    // a waiting caller can keep its window alive and let its user stop waiting: false stops
    // the wait there (Refusal::Locked, as when lockWait has passed). Empty: waits lockWait.
    std::function<bool()> keepWaiting;
};

// The number of backups a table keeps.
inline constexpr int kBackupsKept = 10;

// Replaces the file at path with content as a whole, or leaves it exactly as it was.
//
// Everything is done relative to the descriptor of the file's folder, which others may be
// able to write. The content goes to a new temporary file beside it (created exclusively,
// under a random name), every write is checked, the data is synced to disk, and only then is
// the temporary file renamed over path and the directory synced: the file found under the
// name is never opened for writing, nor are its bits or owner changed. On any failure the
// temporary file is removed. Temporary files left behind by killed saves of the same path are
// removed first (those of saves still running hold a lock and stay). A file that exists but
// may not be written (no write permission bit, or not a regular file) is left alone. The
// replacement keeps the old file's permission bits, and its owner and group where the saver
// may set them (else noted: OwnerNotKept); a new file gets the usual ones (0666 less the
// umask).
//
// Where path is a symlink, the file it points to is replaced (the temporary file is made in
// that file's folder) and the link stays; but a link that neither the saver nor the owner of
// what it points to made is not followed (Refusal::LinkOfAnotherOwner, error.path the link).
// The whole replacement holds the folder's lock. A file that does not match options.expected
// is not written over. With options.keepBackups, the version replaced is kept as a backup
// first (outcome.backup, see Backup.h); a backup that cannot be made does not stop the
// replacement but is noted (BackupNotMade, BackupFolderNotOurs), and the oldest backups
// beyond keepBackups are removed after it (ClockBehind noted when the clock went back).
//
// The outcome names the system call that failed, with its errno, if path does not now hold
// content.
FileReplacement replaceFileAtomically(const std::string& path, std::string_view content,
                                      const ReplaceOptions& options = {});

// Hands a replacement its content a piece at a time, in order, through write; write returns
// false once a write has failed, and takes nothing more. write may be called on another
// thread than produce's, one call at a time, all of them over before produce returns.
using ContentWriter = std::function<void(const std::function<bool(std::string_view)>& write)>;

// The same, with the content made while it is written (a large table's rows formatted on some
// threads while this one writes those before them): produce is called once the folder's lock
// is held, the file checked and the temporary file made, and not at all where the replacement
// stops before that (the outcome says why). What produce throws is rethrown after the
// temporary file (and the backup made for it) is removed: the file stays as it was.
FileReplacement replaceFileWriting(const std::string& path, const ContentWriter& produce,
                                   const ReplaceOptions& options = {});

// True if the file at path is not the one that loaded describes: one that exists now and did
// not, or the reverse, or one whose bytes differ from loaded's (size and hash; with no hash
// known, its status). What a save checks under its lock, for the window to ask beforehand.
// loadedBytes: the bytes loaded describes, if the caller holds them (compared as they stand,
// in place of the hash).
bool fileChangedSince(const FileIdentity& loaded, const std::string& path,
                      const std::string* loadedBytes = nullptr);

// Makes a write past the file-size limit fail with EFBIG, which a save reports, instead of
// killing the process with its unsaved edits. Called once at start.
void ignoreFileSizeSignal();

// True if the file at path is a regular file that can be opened for reading.
bool isReadableFile(const std::string& path);
