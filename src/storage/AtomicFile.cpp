#include "storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "storage/Backup.h"
#include "storage/FileCalls.h"
#include "storage/FolderFiles.h"
#include "storage/FolderLock.h"
#include "storage/RecordStream.h"
#include "storage/SplitReading.h"

namespace {

using file_calls::injectedFailure;
using file_calls::UniqueFd;

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Where a name leads after following its links: the folder the file is replaced in (opened),
// and the file's name there.
struct Target {
    UniqueFd folder;
    std::string dir;   // the folder's path, for messages
    std::string path;  // the file's, for messages and for reading it
    std::string name;
    std::optional<SystemError> error;
    bool linkRefused = false;  // error names a link that is not followed
};

// A link is followed where the saver made it, or where whoever made it owns what it leads to:
// the kernel's rule for links in sticky folders, kept in any folder, since one that others can
// write may hold a link planted to make the saver (root above all) write someone else's file.
bool mayFollow(uid_t link, uid_t target) { return link == ::geteuid() || link == target; }

// Follows the links under path (at most 40, as the kernel does), relative to the folder of
// each, so that what is checked is what is written.
Target resolveTarget(const std::string& path) {
    Target target;
    target.path = path;
    target.dir = file_calls::directoryOf(path);
    target.name = file_calls::baseNameOf(path);
    target.folder = folder_files::openFolder(target.dir);
    if (!target.folder.valid()) {
        target.error = SystemError{"open", errno, target.dir};
        return target;
    }
    struct Link {
        uid_t owner;
        std::string path;
    };
    std::vector<Link> links;
    for (int hop = 0;; ++hop) {
        struct stat info {};
        if (::fstatat(target.folder.get(), target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(info.st_mode)) {
            break;
        }
        if (hop == 40) {
            target.error = SystemError{"stat", ELOOP, target.path};
            return target;
        }
        std::vector<char> text(static_cast<std::size_t>(info.st_size) + 256);
        const ssize_t length =
            ::readlinkat(target.folder.get(), target.name.c_str(), text.data(), text.size());
        if (length <= 0 || static_cast<std::size_t>(length) == text.size()) {
            target.error = SystemError{"readlink", length < 0 ? errno : ENAMETOOLONG, target.path};
            return target;
        }
        links.push_back({info.st_uid, target.path});
        std::string next(text.data(), static_cast<std::size_t>(length));
        const std::string nextDir = file_calls::directoryOf(next);
        if (next.front() == '/') {
            target.folder = folder_files::openFolder(nextDir);
        } else if (nextDir != "." || next.find('/') != std::string::npos) {
            target.folder = folder_files::openFolderAt(target.folder.get(), nextDir);
            if (target.path.find('/') != std::string::npos) next = target.dir + "/" + next;
        } else if (target.path.find('/') != std::string::npos) {
            next = target.dir + "/" + next;
        }
        target.path = next;
        target.dir = file_calls::directoryOf(next);
        target.name = file_calls::baseNameOf(next);
        if (!target.folder.valid()) {
            target.error = SystemError{"open", errno, target.dir};
            return target;
        }
    }
    if (links.empty()) return target;
    // The owner of what the links lead to: the file, or the folder it would be made in.
    struct stat end {};
    if (::fstatat(target.folder.get(), target.name.c_str(), &end, AT_SYMLINK_NOFOLLOW) != 0 &&
        ::fstat(target.folder.get(), &end) != 0) {
        target.error = SystemError{"stat", errno, target.path};
        return target;
    }
    for (const Link& link : links) {
        if (!mayFollow(link.owner, end.st_uid)) {
            target.error = SystemError{"stat", EACCES, link.path};
            target.linkRefused = true;
            return target;
        }
    }
    return target;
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

// Whether the regular file at path holds bytes, read a piece at a time (on several threads
// where it is large) and compared as read: neither a copy of a large file nor a hash of it;
// nullopt when it cannot be read.
std::optional<bool> sameBytes(const std::string& path, std::string_view bytes) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<std::uint64_t>(info.st_size) != bytes.size()) return false;
    constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
    std::atomic<bool> same{true};
    std::atomic<bool> unreadable{false};
    inPieces(bytes.size(), [&](std::size_t first, std::size_t end) {
        const auto buffer = std::make_unique_for_overwrite<char[]>(kPieceBytes);
        for (std::size_t at = first; at < end && same && !unreadable;) {
            const ssize_t got = ::pread(fd.get(), buffer.get(), std::min(kPieceBytes, end - at),
                                        static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                unreadable = true;  // cut short since the stat above, or failing
                break;
            }
            const auto length = static_cast<std::size_t>(got);
            if (std::memcmp(buffer.get(), bytes.data() + at, length) != 0) same = false;
            at += length;
        }
    });
    if (!same) return false;
    if (unreadable) return std::nullopt;
    return true;
}

}  // namespace

FileReplacement replaceFileAtomically(const std::string& path, std::string_view content,
                                      const ReplaceOptions& options) {
    return replaceFileWriting(
        path, [content](const std::function<bool(std::string_view)>& write) { write(content); },
        options);
}

FileReplacement replaceFileWriting(const std::string& path, const ContentWriter& produce,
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
    Target resolved = resolveTarget(path);
    if (resolved.error) {
        if (resolved.linkRefused) outcome.refusal = FileReplacement::Refusal::LinkOfAnotherOwner;
        outcome.error = std::move(resolved.error);
        return outcome;
    }
    const int folder = resolved.folder.get();
    const std::string& target = resolved.path;
    const std::string& dir = resolved.dir;
    const char* name = resolved.name.c_str();
    struct stat old {};
    // Refused before the lock too, which would otherwise be taken in the folder of a device
    // that a link points to, such as /dev.
    if (::fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(old.st_mode)) {
        return refuseNotRegular(old, target);
    }
    const FolderLock lock(folder, dir, options.lockWait, options.keepWaiting);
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
    // Again, as it stands under the lock; a link put there since is refused, not followed.
    const bool existed = ::fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed) {
        if (!S_ISREG(old.st_mode)) return refuseNotRegular(old, target);
        // Root may write anything; the permission bits still say what the user meant.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return fail("access", target, EACCES);
        }
        if (::faccessat(folder, name, W_OK, 0) != 0) return fail("access", target);
        mode = old.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = newFileMode();
    } else {
        return fail("stat", target);
    }
    if (options.expected != nullptr &&
        fileChangedSince(*options.expected, target, options.expectedBytes)) {
        outcome.refusal = FileReplacement::Refusal::ChangedOnDisk;
        return outcome;
    }
    BackupResult backup;
    if (existed && options.keepBackups > 0) {
        backup = makeBackup(folder, dir, resolved.name, old);
        outcome.notes.insert(outcome.notes.end(), backup.notes.begin(), backup.notes.end());
        outcome.backup = backup.path;
    }

    const std::string prefix = "." + resolved.name + ".saving-";
    folder_files::removeStaleTemporaries(folder, prefix, lock.held());
    std::optional<folder_files::Temporary> made = folder_files::createTemporary(folder, prefix);
    std::optional<SystemError> error;
    if (!made) error = SystemError{"mkostemp", errno, dir};
    const std::string temporary = made ? dir + "/" + made->name : "";
    const auto check = [&](bool done, const char* call) {
        if (!done && !error) error = SystemError{call, errno, temporary};
    };
    if (made) {
        const int fd = made->fd.get();
        try {
            produce([&](std::string_view piece) {
                if (!error) check(file_calls::writeAll(fd, piece), "write");
                return !error;
            });
        } catch (...) {
            made->fd.reset();
            ::unlinkat(folder, made->name.c_str(), 0);
            removeBackup(backup);
            throw;
        }
        if (!error) check(!injectedFailure("fsync") && ::fsync(fd) == 0, "fsync");
        // Before the bits: a change of owner clears the set-user and set-group bits.
        if (!error && existed) keepOwner(fd, old, target, outcome);
        if (!error) check(!injectedFailure("fchmod") && ::fchmod(fd, mode) == 0, "fchmod");
        check(made->fd.reset() == 0, "close");
        // Whatever stands under the name now is replaced as it is, never followed.
        if (!error && (injectedFailure("rename") ||
                       ::renameat(folder, made->name.c_str(), folder, name) != 0)) {
            error = SystemError{"rename", errno, target};
        }
        if (error) ::unlinkat(folder, made->name.c_str(), 0);
    }
    if (error) {
        // The version kept stands unreplaced: its backup would be a second name for it.
        removeBackup(backup);
        outcome.backup.clear();
        outcome.error = std::move(error);
        return outcome;
    }
    folder_files::syncFolder(folder);
    if (options.keepBackups > 0) {
        const std::vector<ReplacementNote> notes =
            pruneBackups(backup, resolved.name, options.keepBackups);
        outcome.notes.insert(outcome.notes.end(), notes.begin(), notes.end());
    }
    return outcome;
}

bool fileChangedSince(const FileIdentity& loaded, const std::string& path,
                      const std::string* loadedBytes) {
    const FileIdentity now = identityOf(path);
    if (!loaded.exists || !now.exists) return loaded.exists != now.exists;
    if (loaded.size != now.size) return true;
    if (loaded.hash == 0) return !loaded.sameAs(now);
    if (loadedBytes != nullptr && loadedBytes->size() == loaded.size) {
        const std::optional<bool> same = sameBytes(path, *loadedBytes);
        return !same || !*same;
    }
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
