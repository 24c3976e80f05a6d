#include "storage/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of data, resuming after short writes; false on any error.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;  // a write that takes nothing and says nothing: the device is full
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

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
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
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

}  // namespace

FileReplacement replaceFileAtomically(const std::string& path, std::string_view content,
                                      const ReplaceOptions& /*options*/) {
    FileReplacement outcome;
    const auto fail = [&](const char* call, const std::string& on, int error = errno) {
        outcome.error = SystemError{call, error, on};
        return outcome;
    };
    mode_t mode = 0;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            outcome.refusal = FileReplacement::Refusal::NotRegularFile;
            return fail("stat", path, S_ISDIR(old.st_mode) ? EISDIR : ENODEV);
        }
        // Root may write anything; the permission bits still say what the user meant.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail("access", path, EACCES);
        if (::access(path.c_str(), W_OK) != 0) return fail("access", path);
        mode = old.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = newFileMode();
    } else {
        return fail("stat", path);
    }

    const std::string dir = directoryOf(path);
    const std::string prefix = "." + baseNameOf(path) + ".saving-";
    removeStaleTemporaries(dir, prefix);
    std::vector<char> name;
    int lockFd = -1;
    const int fd = createLockedTemporary(dir + "/" + prefix + "XXXXXX", name, lockFd);
    if (fd < 0) return fail("mkostemp", dir);
    const std::string temporary(name.data());

    std::optional<SystemError> error;
    const auto check = [&](bool done, const char* call) {
        if (!done && !error) error = SystemError{call, errno, temporary};
    };
    check(writeAll(fd, content), "write");
    if (!error) check(::fsync(fd) == 0, "fsync");
    if (!error) check(::fchmod(fd, mode) == 0, "fchmod");
    check(::close(fd) == 0, "close");
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = SystemError{"rename", errno, path};
    }
    if (error) ::unlink(temporary.c_str());
    ::close(lockFd);
    if (error) {
        outcome.error = std::move(error);
        return outcome;
    }
    syncDirectory(dir);
    return outcome;
}

bool isReadableFile(const std::string& path) {
    // Without blocking, so that a FIFO under the name does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool readable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return readable;
}
