#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "storage/Outcome.h"

// The old versions of a table file, kept in the folder kBackupFolder beside it under the
// file's name and the time of the save that replaced them (UTC, to the microsecond):
// "backup/owners.txt.20261222T072123.456789Z". The names sort in the order of the saves.

inline constexpr const char* kBackupFolder = "backup";

struct BackupResult {
    std::string path;                  // the backup made, if one was made
    std::optional<SystemError> error;  // else the call that failed
};

// Keeps the file at path, whose status is old, as a new backup: by a hard link where the file
// system allows it (the backup is then the very file, with its owner and permission bits),
// else by a copy given the file's owner and group where the saver may, and its permission
// bits. The folder is made if missing, with the permission bits of the table's folder and its
// owner.
BackupResult makeBackup(const std::string& path, const struct stat& old);

// Removes the oldest backups of the file at path beyond the newest keep. Names in the folder
// that are not backups of this file are never touched.
void pruneBackups(const std::string& path, int keep);
