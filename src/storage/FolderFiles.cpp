#include "storage/FolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace folder_files {

using file_calls::injectedFailure;

UniqueFd openFolder(const std::string& path) { return openFolderAt(AT_FDCWD, path); }

UniqueFd openFolderAt(int folderFd, const std::string& name) {
    if (injectedFailure("open")) return UniqueFd();
    return UniqueFd(::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<Temporary> createTemporary(int folderFd, const std::string& prefix) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Named as mkostemp would (the name the failure is reported by), which needs a path.
    if (injectedFailure("mkostemp")) return std::nullopt;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            return std::nullopt;
        }
        std::string name = prefix;
        for (const unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
        UniqueFd fd(::openat(folderFd, name.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        // Where locks are not supported no other save can take one either, so none removes
        // this file. Another save may have taken it for stale between its creation and the
        // lock: then the name no longer stands for it, and another name is made.
        if (::flock(fd.get(), LOCK_EX) == 0) {
            struct stat opened {};
            struct stat named {};
            if (::fstat(fd.get(), &opened) != 0 ||
                ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
                !sameFile(opened, named)) {
                continue;  // not unlinked: the name is another's now
            }
        }
        UniqueFd lock(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!lock.valid()) {
            const int error = errno;
            ::unlinkat(folderFd, name.c_str(), 0);
            errno = error;
            return std::nullopt;
        }
        return Temporary{std::move(fd), std::move(lock), std::move(name)};
    }
    errno = EEXIST;
    return std::nullopt;
}

void removeStaleTemporaries(int folderFd, const std::string& prefix, bool underFolderLock) {
    const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* listing = ::fdopendir(listed);
    if (listing == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        UniqueFd fd(
            ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid()) {
            struct stat named {};
            if (underFolderLock && errno == EACCES &&
                ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(named.st_mode)) {
                ::unlinkat(folderFd, name.c_str(), 0);
            }
            continue;
        }
        struct stat opened {};
        struct stat named {};
        // A live save holds an exclusive lock on its temporary until the rename, and the lock
        // dies with its process, so a temporary that can be locked belongs to no running save.
        if (::fstat(fd.get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(opened, named)) {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
    }
    ::closedir(listing);
}

bool isOwnSoleFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1;
}

UniqueFd openOwnSoleFile(const std::string& path) {
    // O_NONBLOCK: a FIFO planted under the name must not hold the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !isOwnSoleFile(status)) return {};
    return fd;
}

void syncFolder(int folderFd) { ::fsync(folderFd); }

}  // namespace folder_files
