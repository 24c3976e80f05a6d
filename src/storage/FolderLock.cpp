#include "storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <thread>

#include "storage/FileCalls.h"
#include "storage/FolderFiles.h"

namespace {

using file_calls::injectedFailure;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPollInterval{20};

bool lockUnsupported(int error) {
    // EBADF: NFS carries flock as a byte-range lock, which a folder opened read-only cannot
    // take.
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS ||
           error == EBADF;
}

// flock(fd, LOCK_EX), trying again until deadline or until keepWaiting (asked between tries,
// if given) says no; 0, or -1 with errno set (EWOULDBLOCK: still held).
int lockUntil(int fd, Clock::time_point deadline, const std::function<bool()>& keepWaiting) {
    for (;;) {
        const int locked = injectedFailure("flock") ? -1 : ::flock(fd, LOCK_EX | LOCK_NB);
        if (locked == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || Clock::now() >= deadline) return -1;
        if (keepWaiting && !keepWaiting()) {
            errno = EWOULDBLOCK;
            return -1;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Waits for a save of an earlier version that holds the old lock file in folderFd and
// removes the file once free; 0, or -1 with errno set (EWOULDBLOCK: still held).
int takeOverOldLockFile(int folderFd, Clock::time_point deadline,
                        const std::function<bool()>& keepWaiting) {
    const char* name = FolderLock::kLockFileName;
    // Read-only and no link followed: whoever made it, any clerk can lock it so.
    const file_calls::UniqueFd fd(
        ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return 0;  // none, or nothing this program would have made
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return 0;
    if (lockUntil(fd.get(), deadline, keepWaiting) != 0) return lockUnsupported(errno) ? 0 : -1;
    struct stat named {};
    if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        folder_files::sameFile(opened, named)) {
        ::unlinkat(folderFd, name, 0);  // still locked: whoever waits on it sees it gone
    }
    return 0;
}

}  // namespace

FolderLock::FolderLock(const std::string& dir, std::chrono::milliseconds wait,
                       const std::function<bool()>& keepWaiting) {
    const folder_files::UniqueFd folder = folder_files::openFolder(dir);
    if (!folder.valid()) {
        error_ = SystemError{"open", errno, dir};
        return;
    }
    take(folder.get(), dir, wait, keepWaiting);
}

FolderLock::FolderLock(int folderFd, const std::string& dir, std::chrono::milliseconds wait,
                       const std::function<bool()>& keepWaiting) {
    take(folderFd, dir, wait, keepWaiting);
}

void FolderLock::take(int folderFd, const std::string& dir, std::chrono::milliseconds wait,
                      const std::function<bool()>& keepWaiting) {
    const auto deadline = Clock::now() + wait;
    // An open file of its own: the lock is this object's, whatever the caller does with its
    // descriptor.
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = SystemError{"open", errno, dir};
        return;
    }
    if (lockUntil(fd, deadline, keepWaiting) != 0) {
        error_ = SystemError{"flock", errno, dir};
        ::close(fd);
        return;
    }
    fd_ = fd;
    if (takeOverOldLockFile(folderFd, deadline, keepWaiting) != 0) {
        error_ = SystemError{"flock", errno, dir + "/" + kLockFileName};
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FolderLock::timedOut() const { return error_ && error_->error == EWOULDBLOCK; }

bool FolderLock::unsupported() const { return error_ && lockUnsupported(error_->error); }
