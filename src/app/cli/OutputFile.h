#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/Outcome.h"

// Where the command line's outputs go: standard output, or a file named on the command line.
// Every write, sync and close is checked, so that a full disk, a size limit or a closed pipe
// ends in an error with its errno rather than in a short file and an exit code of 0.

// What writing an output did.
struct OutputResult {
    enum class Refusal {
        None,
        Folder,       // a folder stands under the name
        BlockDevice,  // a block device: not written to as a stream, and not replaced
        Socket,       // a socket: cannot be opened as a file
        Changed,      // a stream under the name became something else while it was opened
    };
    Refusal refusal = Refusal::None;
    std::optional<SystemError> error;  // the call that failed, its errno and path

    bool ok() const { return refusal == Refusal::None && !error.has_value(); }
};

// Writes bytes to the file at path. A FIFO or character device under the name (also through
// a symlink) is written into as a stream, opened without being created or truncated, and
// stays what it is. A regular file, or a name that holds nothing, is replaced whole: the
// bytes go to a new temporary file beside it, are synced and renamed over the name, so that
// the name holds either the old file or all of bytes, never a part. A replaced file keeps
// its permission bits; a new one gets 0666 less the umask. Through a symlink to a regular
// file, the file it points to is replaced and the link stays.
OutputResult writeOutputFile(const std::string& path, std::string_view bytes);

// Writes all of bytes to standard output (descriptor 1, past any stdio buffer). nullopt, or
// the failed call with errno, its path "standard output".
std::optional<SystemError> writeStandardOutput(std::string_view bytes);

// Closes standard output, the last thing the program writes to it, since some file systems
// report a failed write only at the close. nullopt, or the failed call.
std::optional<SystemError> closeStandardOutput();

// "write: No space left on device": the failed call and strerror's text, for the command
// line's messages.
std::string callAndReason(const SystemError& error);

// Why an output was not written, in the command line's words: "is a folder", ... or
// callAndReason of its error. Empty if it was written.
std::string outputFailure(const OutputResult& result);
