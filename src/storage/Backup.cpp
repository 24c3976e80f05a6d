#include "storage/Backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "storage/FileCalls.h"

namespace {

using file_calls::injectedFailure;

// "20261222T072123.456789Z"
std::string timestampNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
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
    constexpr std::string_view kStamp = "ddddddddTdddddd.ddddddZ";
    if (stamp.size() < kStamp.size()) return false;
    for (std::size_t i = 0; i < kStamp.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(stamp[i]);
        if (kStamp[i] == 'd' ? (c < '0' || c > '9') : c != kStamp[i]) return false;
    }
    const std::string_view counter = stamp.substr(kStamp.size());
    if (counter.empty()) return true;
    return counter.size() == 2 && counter[0] == '-' && counter[1] >= '1' && counter[1] <= '9';
}

struct OpenedFolder {
    int fd = -1;
    std::string path;
    std::optional<SystemError> error;  // when fd is -1
};

// Opens the backup folder in dir, making it if missing: with dir's permission bits (its
// sticky bit among them, so that in a folder everyone may write, no one removes another's
// backups) and, where the saver may set them, its owner and group.
OpenedFolder openBackupFolder(const std::string& dir) {
    OpenedFolder folder;
    folder.path = dir + "/" + kBackupFolder;
    struct stat parent {};
    if (::stat(dir.c_str(), &parent) != 0) {
        folder.error = SystemError{"stat", errno, dir};
        return folder;
    }
    const bool made =
        !injectedFailure("mkdir") && ::mkdir(folder.path.c_str(), parent.st_mode & 01777) == 0;
    if (!made && errno != EEXIST) {
        folder.error = SystemError{"mkdir", errno, folder.path};
        return folder;
    }
    folder.fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
        folder.error = SystemError{"open", errno, folder.path};
        return folder;
    }
    // So that root saving a user's tables does not leave a folder the user cannot keep
    // backups in.
    if (made && (parent.st_uid != ::geteuid() || parent.st_gid != ::getegid())) {
        [[maybe_unused]] const int ignored = ::fchown(folder.fd, parent.st_uid, parent.st_gid);
    }
    return folder;
}

// Copies the file at path into folderFd under name; the failed call if it fails, the partial
// copy then removed.
std::optional<SystemError> copyInto(const std::string& path, const struct stat& old, int folderFd,
                                    const std::string& folder, const std::string& name) {
    const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return SystemError{"open", errno, path};
    // Readable by the saver alone until it has the table's owner and bits.
    const int out = ::openat(folderFd, name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::string copy = folder + "/" + name;
    std::optional<SystemError> failed;
    if (out < 0) failed = SystemError{"open", errno, copy};
    std::vector<char> buffer(failed ? 0 : 1 << 20);
    while (!failed) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = SystemError{"read", errno, path};
        if (got <= 0) break;
        if (!file_calls::writeAll(out, {buffer.data(), static_cast<std::size_t>(got)})) {
            failed = SystemError{"write", errno, copy};
        }
    }
    if (!failed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Not kept where not permitted: the copy stays the saver's, with the table's bits.
        [[maybe_unused]] const int ignored = ::fchown(out, old.st_uid, old.st_gid);
    }
    if (!failed && ::fchmod(out, old.st_mode & 07777) != 0) {
        failed = SystemError{"fchmod", errno, copy};
    }
    if (!failed && ::fsync(out) != 0) failed = SystemError{"fsync", errno, copy};
    if (out >= 0) ::close(out);
    ::close(in);
    if (failed && out >= 0) ::unlinkat(folderFd, name.c_str(), 0);
    return failed;
}

}  // namespace

BackupResult makeBackup(const std::string& path, const struct stat& old) {
    BackupResult result;
    const OpenedFolder folder = openBackupFolder(file_calls::directoryOf(path));
    if (folder.fd < 0) {
        result.error = folder.error;
        return result;
    }
    const std::string stem = file_calls::baseNameOf(path) + "." + timestampNow();
    std::string name = stem;
    int made = -1;
    for (int counter = 1; counter <= 9; ++counter) {
        made = injectedFailure("link")
                   ? -1
                   : ::linkat(AT_FDCWD, path.c_str(), folder.fd, name.c_str(), 0);
        if (made == 0 || errno != EEXIST) break;
        name = stem + "-" + std::to_string(counter);
    }
    if (made != 0) {
        // No hard links here (or none across to the folder): a copy will do.
        result.error = copyInto(path, old, folder.fd, folder.path, name);
    }
    if (!result.error) {
        ::fsync(folder.fd);  // the old version must outlast the rename that replaces it
        result.path = folder.path + "/" + name;
    }
    ::close(folder.fd);
    return result;
}

void pruneBackups(const std::string& path, int keep) {
    const std::string folder = file_calls::directoryOf(path) + "/" + kBackupFolder;
    const std::string file = file_calls::baseNameOf(path);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    std::vector<std::string> backups;
    while (const dirent* entry = ::readdir(listing)) {
        if (isBackupOf(entry->d_name, file)) backups.emplace_back(entry->d_name);
    }
    std::sort(backups.begin(), backups.end());
    const std::size_t kept = static_cast<std::size_t>(std::max(keep, 0));
    for (std::size_t i = 0; i + kept < backups.size(); ++i) {
        ::unlinkat(::dirfd(listing), backups[i].c_str(), 0);
    }
    ::closedir(listing);
}
