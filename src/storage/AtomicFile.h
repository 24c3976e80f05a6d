#pragma once

#include <string>
#include <string_view>

#include "storage/Outcome.h"

// What a replacement does besides writing the new content.
struct ReplaceOptions {
    // The file the caller read: a file that no longer matches it is not written over
    // (Refusal::ChangedOnDisk). Null: whatever stands there is replaced.
    const FileIdentity* expected = nullptr;
};

// Replaces the file at path with content as a whole, or leaves it exactly as it was.
//
// The content goes to a new temporary file beside it (created exclusively, under a random
// name), every write is checked, the data is synced to disk, and only then is the temporary
// file renamed over path and the directory synced. On any failure the temporary file is
// removed. Temporary files left behind by killed saves of the same path are removed first
// (those of saves still running hold a lock and stay). A file that exists but may not be
// written (no write permission bit, or not a regular file) is left alone. The replacement
// keeps the old file's permission bits; a new file gets the usual ones (0666 less the umask).
// The outcome names the system call that failed, with its errno, if path does not now hold
// content.
FileReplacement replaceFileAtomically(const std::string& path, std::string_view content,
                                      const ReplaceOptions& options = {});

// True if the file at path is a regular file that can be opened for reading.
bool isReadableFile(const std::string& path);
