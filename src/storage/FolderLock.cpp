#include "storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "storage/FileCalls.h"

namespace {

constexpr std::chrono::milliseconds kPollInterval{20};

bool lockUnsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS;
}

}  // namespace

FolderLock::FolderLock(const std::string& dir, std::chrono::milliseconds wait,
                       const std::function<bool()>& keepWaiting)
    : path_(dir + "/" + kLockFileName) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // O_NOFOLLOW: a link under the name must not make the save create a file elsewhere.
        // The umask decides who else may open it, as for the tables beside it.
        const int fd = file_calls::injectedFailure("open")
                           ? -1
                           : ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            error_ = SystemError{"open", errno, path_};
            return;
        }
        int locked = -1;
        while (locked != 0) {
            locked = file_calls::injectedFailure("flock") ? -1 : ::flock(fd, LOCK_EX | LOCK_NB);
            if (locked == 0 || errno == EINTR) continue;
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
            if (keepWaiting && !keepWaiting()) {
                errno = EWOULDBLOCK;
                break;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        if (locked != 0) {
            error_ = SystemError{"flock", errno, path_};
            if (unsupported()) {
                fd_ = fd;  // kept, so that the file is removed as a held lock's would be
            } else {
                ::close(fd);
            }
            return;
        }
        // The holder before may have removed the file while this process waited for its lock:
        // then the lock is on a file nobody else will see, and the name must be opened again.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

FolderLock::~FolderLock() {
    if (fd_ < 0) return;
    // Removed while still locked, so that whoever waits on this file sees it gone and retries.
    ::unlink(path_.c_str());
    ::close(fd_);
}

bool FolderLock::timedOut() const { return error_ && error_->error == EWOULDBLOCK; }

bool FolderLock::unsupported() const { return error_ && lockUnsupported(error_->error); }
