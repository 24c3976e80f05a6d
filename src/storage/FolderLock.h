#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "storage/Outcome.h"

// The advisory lock that every save of a table file takes on the file's folder, so that saves
// from several processes never interleave. It is flock(2) on the folder itself (opened
// read-only), which every clerk who may save there can open, and which dies with the process
// that held it: a killed save leaves nothing that keeps the next one out. Only saves that take
// this lock are kept out; other programs writing the files are not.
class FolderLock {
  public:
    // The lock file that earlier versions of the program locked instead: where one stands it
    // is locked too (such a version may be saving) and then removed.
    static constexpr const char* kLockFileName = ".registry.lock";

    // Takes the lock on the folder dir, trying again until wait has passed or keepWaiting
    // (asked between tries, if given) says no.
    FolderLock(const std::string& dir, std::chrono::milliseconds wait,
               const std::function<bool()>& keepWaiting = {});
    // The same for the folder dir, open as folderFd (which need not outlive the lock).
    FolderLock(int folderFd, const std::string& dir, std::chrono::milliseconds wait,
               const std::function<bool()>& keepWaiting = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0 && !error_; }
    // Another process held the lock for all of wait (error() is flock's EWOULDBLOCK).
    bool timedOut() const;
    // The file system does not support the lock (a network file system without a lock
    // service, say): nothing serializes the save, but nothing else stops it either.
    bool unsupported() const;
    // Why the lock is not held, if it is not.
    const std::optional<SystemError>& error() const { return error_; }

  private:
    void take(int folderFd, const std::string& dir, std::chrono::milliseconds wait,
              const std::function<bool()>& keepWaiting);

    int fd_ = -1;
    std::optional<SystemError> error_;
};
