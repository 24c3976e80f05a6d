#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "storage/FileCalls.h"
#include "storage/Outcome.h"

// The old versions of a table file, kept in the folder kBackupFolder beside it under the
// file's name and the time of the save that replaced them (UTC, to the microsecond):
// "backup/owners.txt.20261222T072123.456789Z".

inline constexpr const char* kBackupFolder = "backup";

struct BackupResult {
    std::string path;                    // the backup made, if one was made
    std::string name;                    // its name in folder
    std::string folderPath;              // the backup folder's path, for messages
    file_calls::UniqueFd folder;         // the backup folder, when it was opened and used
    std::vector<ReplacementNote> notes;  // why none was made, if none was
};

// Keeps the file name in the folder folderFd (whose path is dir), whose status is old, as a
// new backup: by a hard link where the file system allows it (the backup is then the very
// file, with its owner and permission bits), else by a copy, written under a temporary name,
// given the file's owner and group where the saver may and its permission bits, synced and
// only then named as a backup: a backup is whole or absent.
//
// The folder is made if missing, with the table folder's permission bits (its group write
// and set-group-ID bits among them, whatever the umask) and its owner and group where the
// saver may. A backup folder that is a link, or belongs to neither the saver, nor the table
// folder's owner, nor (in a group-writable folder) the folder's group, is not used
// (BackupFolderNotOurs).
BackupResult makeBackup(int folderFd, const std::string& dir, const std::string& name,
                        const struct stat& old);

// Removes a backup made, as when the version it keeps was not replaced after all.
void removeBackup(BackupResult& made);

// Removes the oldest backups of the file name in the folder of made beyond the newest keep,
// never the one made. Oldest by when each was made as the file system tells it (the change
// time of its entry), not by its name, which a wrong clock may have given: what was made at a
// time still in the future goes first, since it was made before the clock went back. Names in
// the folder that are not backups of this file are never touched. Notes ClockBehind when a
// backup is named later than the one made.
std::vector<ReplacementNote> pruneBackups(const BackupResult& made, const std::string& name,
                                          int keep);
