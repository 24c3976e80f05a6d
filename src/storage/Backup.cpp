#include "storage/Backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "storage/FolderFiles.h"

namespace {

using file_calls::injectedFailure;
using file_calls::UniqueFd;

constexpr std::string_view kStamp = "ddddddddTdddddd.ddddddZ";

// "20261222T072123.456789Z"
std::string timestampNow() {
    const timespec now = file_calls::clockNow();
    tm utc{};
    ::gmtime_r(&now.tv_sec, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%06ldZ", now.tv_nsec / 1000);
    return text;
}

// True if name is file's name, a dot and a timestamp as timestampNow writes it, with an
// optional "-N" that tells apart backups made within one microsecond.
bool isBackupOf(const std::string& name, const std::string& file) {
    if (name.size() <= file.size() || name.compare(0, file.size(), file) != 0 ||
        name[file.size()] != '.') {
        return false;
    }
    const std::string_view stamp = std::string_view(name).substr(file.size() + 1);
    if (stamp.size() < kStamp.size()) return false;
    for (std::size_t i = 0; i < kStamp.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(stamp[i]);
        if (kStamp[i] == 'd' ? (c < '0' || c > '9') : c != kStamp[i]) return false;
    }
    const std::string_view counter = stamp.substr(kStamp.size());
    if (counter.empty()) return true;
    return counter.size() == 2 && counter[0] == '-' && counter[1] >= '1' && counter[1] <= '9';
}

std::string_view stampOf(const std::string& backup, const std::string& file) {
    return std::string_view(backup).substr(file.size() + 1, kStamp.size());
}

struct OpenedFolder {
    UniqueFd fd;
    std::string path;
    std::optional<ReplacementNote> note;  // why it is not used, when fd is not valid
};

// Whether the backup folder, whose status is backup, may hold the backups of the folder whose
// status is parent: made by the saver, the folder's owner, or a member of the group the
// folder is shared with. Another user's folder (or a link to one) in a folder others can
// write would take the backups out of the table owner's hands.
bool isOurs(const struct stat& backup, const struct stat& parent) {
    if (!S_ISDIR(backup.st_mode)) return false;
    if (backup.st_uid == ::geteuid() || backup.st_uid == parent.st_uid) return true;
    return backup.st_gid == parent.st_gid && (parent.st_mode & S_IWGRP) != 0;
}

// Opens the backup folder in folderFd (whose path is dir), making it if missing.
OpenedFolder openBackupFolder(int folderFd, const std::string& dir) {
    OpenedFolder folder;
    folder.path = dir + "/" + kBackupFolder;
    const auto note = [&](ReplacementNote::Kind kind, const char* call, int error) {
        folder.note = ReplacementNote{kind, {call, error, folder.path}};
        return std::move(folder);
    };
    struct stat parent {};
    if (::fstat(folderFd, &parent) != 0) {
        return note(ReplacementNote::Kind::BackupNotMade, "stat", errno);
    }
    // The umask narrows the bits; they are set whole below, once the folder is known ours.
    const bool made = !injectedFailure("mkdir") &&
                      ::mkdirat(folderFd, kBackupFolder, parent.st_mode & 07777) == 0;
    if (!made && errno != EEXIST) return note(ReplacementNote::Kind::BackupNotMade, "mkdir", errno);
    folder.fd = UniqueFd(
        ::openat(folderFd, kBackupFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.fd.valid()) {
        const int error = errno;
        struct stat named {};
        if (::fstatat(folderFd, kBackupFolder, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(named.st_mode)) {
            return note(ReplacementNote::Kind::BackupFolderNotOurs, "open", ELOOP);
        }
        return note(ReplacementNote::Kind::BackupNotMade, "open", error);
    }
    struct stat backup {};
    if (::fstat(folder.fd.get(), &backup) != 0) {
        folder.fd.reset();
        return note(ReplacementNote::Kind::BackupNotMade, "fstat", errno);
    }
    if (!isOurs(backup, parent)) {
        folder.fd.reset();
        return note(ReplacementNote::Kind::BackupFolderNotOurs, "fstat", EPERM);
    }
    // Only the folder this process made (someone may have put another in its place since).
    if (made && backup.st_uid == ::geteuid()) {
        // So that root saving a user's tables does not leave a folder the user cannot keep
        // backups in. Before the bits: a change of owner may clear the set-group-ID bit.
        if (parent.st_uid != backup.st_uid || parent.st_gid != backup.st_gid) {
            [[maybe_unused]] const int ignored =
                ::fchown(folder.fd.get(), parent.st_uid, parent.st_gid);
        }
        // The sticky bit among them, so that in a folder everyone may write, no one removes
        // another's backups; the group's, so that every clerk of a shared folder can add his.
        [[maybe_unused]] const int ignored = ::fchmod(folder.fd.get(), parent.st_mode & 07777);
    }
    return folder;
}

// Gives name in folderFd the temporary's file, unless the name stands (EEXIST).
int renameNoReplace(int folderFd, const std::string& temporary, const std::string& name) {
    if (injectedFailure("rename")) return -1;
    const int renamed =
        ::renameat2(folderFd, temporary.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE);
    if (renamed == 0 || (errno != EINVAL && errno != ENOSYS)) return renamed;
    // A file system without it: the name is checked first, in a folder known to be ours.
    struct stat standing {};
    if (::fstatat(folderFd, name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(folderFd, temporary.c_str(), folderFd, name.c_str());
}

// Copies the file name of folderFd, whose status is old, into the backup folder under the
// first of names that is free; which one, or the failed call (the partial copy removed).
std::optional<SystemError> copyInto(int folderFd, const std::string& dir, const std::string& name,
                                    const struct stat& old, const OpenedFolder& backup,
                                    const std::vector<std::string>& names, std::string& chosen) {
    const std::string source = dir + "/" + name;
    const UniqueFd in(
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid()) return SystemError{"open", errno, source};
    struct stat opened {};
    if (::fstat(in.get(), &opened) != 0) return SystemError{"fstat", errno, source};
    if (!folder_files::sameFile(opened, old)) return SystemError{"open", ESTALE, source};

    const std::string prefix = "." + name + ".copying-";
    // Under the table folder's lock, which every copy into this folder is made under.
    folder_files::removeStaleTemporaries(backup.fd.get(), prefix, true);
    // Readable by the saver alone until it has the table's owner and bits.
    std::optional<folder_files::Temporary> made =
        folder_files::createTemporary(backup.fd.get(), prefix);
    if (!made) return SystemError{"mkostemp", errno, backup.path};
    const std::string copy = backup.path + "/" + made->name;
    std::optional<SystemError> failed;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = SystemError{"read", errno, source};
        if (got <= 0) break;
        if (!file_calls::writeAll(made->fd.get(), {buffer.data(), static_cast<std::size_t>(got)})) {
            failed = SystemError{"write", errno, copy};
            break;
        }
    }
    const int out = made->fd.get();
    if (!failed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Not kept where not permitted: the copy stays the saver's, with the table's bits.
        [[maybe_unused]] const int ignored = ::fchown(out, old.st_uid, old.st_gid);
    }
    if (!failed && ::fchmod(out, old.st_mode & 07777) != 0) {
        failed = SystemError{"fchmod", errno, copy};
    }
    if (!failed && (injectedFailure("fsync") || ::fsync(out) != 0)) {
        failed = SystemError{"fsync", errno, copy};
    }
    if (made->fd.reset() != 0 && !failed) failed = SystemError{"close", errno, copy};
    for (const std::string& candidate : names) {
        if (failed) break;
        if (renameNoReplace(backup.fd.get(), made->name, candidate) == 0) {
            chosen = candidate;
            return std::nullopt;
        }
        if (errno != EEXIST) failed = SystemError{"rename", errno, backup.path + "/" + candidate};
    }
    if (!failed) failed = SystemError{"rename", EEXIST, backup.path + "/" + names.back()};
    ::unlinkat(backup.fd.get(), made->name.c_str(), 0);
    return failed;
}

}  // namespace

BackupResult makeBackup(int folderFd, const std::string& dir, const std::string& name,
                        const struct stat& old) {
    BackupResult result;
    OpenedFolder folder = openBackupFolder(folderFd, dir);
    if (!folder.fd.valid()) {
        result.notes.push_back(*folder.note);
        return result;
    }
    const std::string stem = name + "." + timestampNow();
    std::vector<std::string> names{stem};
    for (int counter = 1; counter <= 9; ++counter)
        names.push_back(stem + "-" + std::to_string(counter));
    std::string chosen;
    int made = -1;
    for (const std::string& candidate : names) {
        // No flag: a link standing under the name now is linked as it is, never followed.
        made = injectedFailure("link")
                   ? -1
                   : ::linkat(folderFd, name.c_str(), folder.fd.get(), candidate.c_str(), 0);
        if (made == 0) {
            // The name may have been given another file since old was taken: that file is
            // not the version this save replaces.
            struct stat linked {};
            if (::fstatat(folder.fd.get(), candidate.c_str(), &linked, AT_SYMLINK_NOFOLLOW) != 0 ||
                !folder_files::sameFile(linked, old)) {
                ::unlinkat(folder.fd.get(), candidate.c_str(), 0);
                result.notes.push_back(
                    {ReplacementNote::Kind::BackupNotMade, {"link", ESTALE, dir + "/" + name}});
                return result;
            }
            chosen = candidate;
        }
        if (made == 0 || errno != EEXIST) break;
    }
    if (made != 0) {
        // No hard links here (or none across to the folder): a copy will do.
        if (std::optional<SystemError> failed =
                copyInto(folderFd, dir, name, old, folder, names, chosen)) {
            result.notes.push_back({ReplacementNote::Kind::BackupNotMade, *failed});
            return result;
        }
    }
    folder_files::syncFolder(folder.fd.get());  // the old version must outlast the rename
    result.name = chosen;
    result.path = folder.path + "/" + chosen;
    result.folderPath = folder.path;
    result.folder = std::move(folder.fd);
    return result;
}

void removeBackup(BackupResult& made) {
    if (made.folder.valid() && !made.name.empty()) {
        ::unlinkat(made.folder.get(), made.name.c_str(), 0);
    }
    made.name.clear();
    made.path.clear();
}

std::vector<ReplacementNote> pruneBackups(const BackupResult& made, const std::string& name,
                                          int keep) {
    std::vector<ReplacementNote> notes;
    if (!made.folder.valid() || made.name.empty()) return notes;
    const int listed = ::openat(made.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return notes;
    DIR* listing = ::fdopendir(listed);
    if (listing == nullptr) {
        ::close(listed);
        return notes;
    }
    const timespec now = file_calls::clockNow();
    const std::string_view madeStamp = stampOf(made.name, name);
    struct Backup {
        bool fromTheFuture;
        timespec changed;
        std::string name;
    };
    std::vector<Backup> backups;
    std::string latest;  // the latest name later than the one made
    while (const dirent* entry = ::readdir(listing)) {
        const std::string entryName = entry->d_name;
        if (entryName == made.name || !isBackupOf(entryName, name)) continue;
        struct stat info {};
        if (::fstatat(made.folder.get(), entryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        const bool future =
            info.st_ctim.tv_sec > now.tv_sec ||
            (info.st_ctim.tv_sec == now.tv_sec && info.st_ctim.tv_nsec > now.tv_nsec);
        backups.push_back({future, info.st_ctim, entryName});
        if (stampOf(entryName, name) > madeStamp && entryName > latest) latest = entryName;
    }
    if (!latest.empty()) {
        notes.push_back({ReplacementNote::Kind::ClockBehind,
                         {"clock_gettime", 0, made.folderPath + "/" + latest}});
    }
    // The one made is the newest of all; of the rest, what was made "in the future" was made
    // before the clock went back, so before anything made at a time that has come.
    const auto older = [](const Backup& a, const Backup& b) {
        return std::tuple(!a.fromTheFuture, a.changed.tv_sec, a.changed.tv_nsec, a.name) <
               std::tuple(!b.fromTheFuture, b.changed.tv_sec, b.changed.tv_nsec, b.name);
    };
    std::sort(backups.begin(), backups.end(), older);
    const std::size_t others = static_cast<std::size_t>(std::max(keep - 1, 0));
    for (std::size_t i = 0; i + others < backups.size(); ++i) {
        ::unlinkat(made.folder.get(), backups[i].name.c_str(), 0);
    }
    ::closedir(listing);
    return notes;
}
