#pragma once

// Making files in a folder that others may write, relative to the folder's descriptor: a name
// there may be swapped for a link, a hard link to someone else's file or a folder at any
// moment, so nothing is opened for writing that this process did not create itself.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "storage/FileCalls.h"

namespace folder_files {

using file_calls::UniqueFd;

// The folder at path opened for the *at calls (following the links of the path, which is
// the caller's choice); invalid, with errno set, on failure.
UniqueFd openFolder(const std::string& path);
// The folder name in folderFd, opened the same way (links in name followed).
UniqueFd openFolderAt(int folderFd, const std::string& name);

// A file this process made under a new name, locked (flock) for as long as it is held, so
// that removeStaleTemporaries of another save leaves it alone.
struct Temporary {
    UniqueFd fd;       // to write through, and close (checked) before the rename
    UniqueFd lock;     // the same open file: holds the lock until the rename is done
    std::string name;  // in the folder it was made in
};

// Makes a new file prefix + six random letters in folderFd, exclusively (O_EXCL, never a
// name that stands), mode 0600. Nullopt with errno set on failure.
std::optional<Temporary> createTemporary(int folderFd, const std::string& prefix);

// Removes the files prefix + six characters in folderFd that no running save holds: those
// that killed saves left behind. Only regular files are removed, those whose lock can be
// taken; and with underFolderLock (the caller holds the folder's lock, under which every save
// of the folder makes its temporaries) also those the saver may not open, which another clerk
// of a shared folder left.
void removeStaleTemporaries(int folderFd, const std::string& prefix, bool underFolderLock);

// True if status (of a name, taken without following a link) is a regular file of this
// process's effective user that has no other name: one this user made. The side files kept
// beside the tables (journals, recovery files) are read back only when they are such a file:
// one another user made, or gave to us, or linked here from elsewhere, is not ours to replay.
bool isOwnSoleFile(const struct stat& status);

// Opens path for reading when its last name is no link and it is such a file (checked on the
// file opened, so a name swapped between the check and the open cannot pass); invalid
// otherwise, and then errno is set where the open itself failed.
UniqueFd openOwnSoleFile(const std::string& path);

// Syncs the folder's entries (a rename or link in it) to disk; a failure cannot be undone,
// only not made durable, so it is not reported.
void syncFolder(int folderFd);

// True if a and b are the same file (device and inode).
bool sameFile(const struct stat& a, const struct stat& b);

}  // namespace folder_files
