#include "storage/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

#include "storage/Backup.h"
#include "storage/FileCalls.h"
#include "storage/FolderLock.h"
#include "storage/RecordStream.h"

namespace {

using file_calls::injectedFailure;

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // the rename is done; a failure here cannot be undone, only not made durable
    ::close(fd);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A save that was killed (or lost its power) leaves its temporary file behind; each save
// removes those of earlier saves of the same file, so they do not pile up. A live save holds
// an exclusive lock on its temporary until the rename, and the lock dies with its process, so
// a temporary that can be locked belongs to no running save.
void removeStaleTemporaries(const std::string& dir, const std::string& prefix) {
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string path = dir + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            sameFile(opened, named)) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(listing);
}

// Creates the temporary file from pattern (a mkostemp pattern, rewritten with the name) and
// locks it against removeStaleTemporaries. Returns the descriptor to write through and sets
// lockFd to a second one that holds the lock until it is closed; -1 on failure.
int createLockedTemporary(const std::string& pattern, std::vector<char>& name, int& lockFd) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        name.assign(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = injectedFailure("mkostemp") ? -1 : ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Where locks are not supported no other save can take one either, so none removes
        // this file.
        const bool locked = ::flock(fd, LOCK_EX) == 0;
        struct stat opened {};
        struct stat named {};
        // Another save may have taken the file for stale between its creation and the lock.
        if (locked && (::fstat(fd, &opened) != 0 || ::lstat(name.data(), &named) != 0 ||
                       !sameFile(opened, named))) {
            ::close(fd);
            continue;
        }
        lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);  // shares the lock, which outlives fd's close
        if (lockFd < 0) {
            ::close(fd);
            ::unlink(name.data());
            return -1;
        }
        return fd;
    }
    return -1;
}

// The name path finally stands for after following symlinks (at most 40, as the kernel
// does); a name that is missing, or no link, stands for itself.
std::string resolveLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::vector<char> link(static_cast<std::size_t>(info.st_size) + 256);
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) == link.size()) return path;
        std::string next(link.data(), static_cast<std::size_t>(length));
        if (next.front() != '/' && path.find('/') != std::string::npos) {
            next = file_calls::directoryOf(path) + "/" + next;
        }
        path = std::move(next);
    }
    return path;
}

// Gives the temporary file the owner and group of the file it replaces; where the saver may
// not (only root may give a file away), it keeps at least the group if it can, and notes it.
void keepOwner(int fd, const struct stat& old, const std::string& path, FileReplacement& outcome) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return;
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return;
    if (!injectedFailure("fchown") && ::fchown(fd, old.st_uid, old.st_gid) == 0) return;
    outcome.notes.push_back({ReplacementNote::Kind::OwnerNotKept, {"fchown", errno, path}});
    if (made.st_gid != old.st_gid) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
}

}  // namespace

FileReplacement replaceFileAtomically(const std::string& path, std::string_view content,
                                      const ReplaceOptions& options) {
    FileReplacement outcome;
    const auto fail = [&](const char* call, const std::string& on, int error = errno) {
        outcome.error = SystemError{call, error, on};
        return outcome;
    };
    const auto refuseNotRegular = [&](const struct stat& info, const std::string& on) {
        outcome.refusal = FileReplacement::Refusal::NotRegularFile;
        return fail("stat", on, S_ISDIR(info.st_mode) ? EISDIR : ENODEV);
    };
    // The file a link points to is replaced, in its own folder, and the link stays.
    const std::string target = resolveLinks(path);
    const std::string dir = file_calls::directoryOf(target);
    struct stat old {};
    // Refused before the lock too, which would otherwise be taken in the folder of a device
    // that a link points to, such as /dev.
    if (::stat(target.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
        return refuseNotRegular(old, target);
    }
    const FolderLock lock(dir, options.lockWait, options.keepWaiting);
    if (lock.timedOut()) {
        outcome.refusal = FileReplacement::Refusal::Locked;
        outcome.error = lock.error();
        return outcome;
    }
    if (lock.unsupported()) {
        outcome.notes.push_back({ReplacementNote::Kind::LockNotTaken, *lock.error()});
    } else if (!lock.held()) {
        outcome.error = lock.error();
        return outcome;
    }

    mode_t mode = 0;
    const bool existed = ::stat(target.c_str(), &old) == 0;  // again, as it stands under the lock
    if (existed) {
        if (!S_ISREG(old.st_mode)) return refuseNotRegular(old, target);
        // Root may write anything; the permission bits still say what the user meant.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return fail("access", target, EACCES);
        }
        if (::access(target.c_str(), W_OK) != 0) return fail("access", target);
        mode = old.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = newFileMode();
    } else {
        return fail("stat", target);
    }
    if (options.expected != nullptr && fileChangedSince(*options.expected, target)) {
        outcome.refusal = FileReplacement::Refusal::ChangedOnDisk;
        return outcome;
    }
    if (existed && options.keepBackups > 0) {
        BackupResult backup = makeBackup(target, old);
        if (backup.error) {
            outcome.notes.push_back({ReplacementNote::Kind::BackupNotMade, *backup.error});
        }
        outcome.backup = std::move(backup.path);
    }

    const std::string prefix = "." + file_calls::baseNameOf(target) + ".saving-";
    removeStaleTemporaries(dir, prefix);
    std::vector<char> name;
    int lockFd = -1;
    const int fd = createLockedTemporary(dir + "/" + prefix + "XXXXXX", name, lockFd);
    std::optional<SystemError> error;
    if (fd < 0) error = SystemError{"mkostemp", errno, dir};
    const std::string temporary(fd < 0 ? "" : name.data());
    const auto check = [&](bool done, const char* call) {
        if (!done && !error) error = SystemError{call, errno, temporary};
    };
    if (fd >= 0) {
        check(file_calls::writeAll(fd, content), "write");
        if (!error) check(!injectedFailure("fsync") && ::fsync(fd) == 0, "fsync");
        // Before the bits: a change of owner clears the set-user and set-group bits.
        if (!error && existed) keepOwner(fd, old, target, outcome);
        if (!error) check(!injectedFailure("fchmod") && ::fchmod(fd, mode) == 0, "fchmod");
        check(::close(fd) == 0, "close");
        if (!error &&
            (injectedFailure("rename") || ::rename(temporary.c_str(), target.c_str()) != 0)) {
            error = SystemError{"rename", errno, target};
        }
        if (error) ::unlink(temporary.c_str());
        ::close(lockFd);
    }
    if (error) {
        // The version kept stands unreplaced: its backup would be a second name for it.
        if (!outcome.backup.empty()) ::unlink(outcome.backup.c_str());
        outcome.backup.clear();
        outcome.error = std::move(error);
        return outcome;
    }
    syncDirectory(dir);
    if (options.keepBackups > 0) pruneBackups(target, options.keepBackups);
    return outcome;
}

bool fileChangedSince(const FileIdentity& loaded, const std::string& path) {
    const FileIdentity now = identityOf(path);
    if (!loaded.exists || !now.exists) return loaded.exists != now.exists;
    if (loaded.size != now.size) return true;
    if (loaded.hash == 0) return !loaded.sameAs(now);
    // The bytes decide even when the status is the same: a file written again within the
    // clock tick of the reading keeps its modification time. And a file only touched, or
    // written again with the same bytes (another save of the same rows), has not changed.
    RecordStream current;
    return !current.open(path) || current.identity().hash != loaded.hash;
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

bool isReadableFile(const std::string& path) {
    // Without blocking, so that a FIFO under the name does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool readable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return readable;
}
