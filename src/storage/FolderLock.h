#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "storage/Outcome.h"

// The advisory lock that every save of a table file takes on the file's folder, so that saves
// from several processes never interleave. It is flock(2) on the lock file kLockFileName in
// the folder, which the holder removes before it lets go: a folder where no save is running
// holds no lock file (a killed save may leave one, unlocked, which the next save takes over).
// Only saves that take this lock are kept out; other programs writing the files are not.
class FolderLock {
  public:
    static constexpr const char* kLockFileName = ".registry.lock";

    // Takes the lock on dir, trying again until wait has passed or keepWaiting (asked between
    // tries, if given) says no.
    FolderLock(const std::string& dir, std::chrono::milliseconds wait,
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
    std::string path_;
    int fd_ = -1;
    std::optional<SystemError> error_;
};
