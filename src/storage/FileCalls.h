#pragma once

// Helpers that the savers' system calls share: the storage library's own, not the program's.

#include <ctime>
#include <string>
#include <string_view>

namespace file_calls {

// "a/b/t.txt" -> "a/b", "t.txt" -> ".", "/t.txt" -> "/".
std::string directoryOf(const std::string& path);
// "a/b/t.txt" -> "t.txt".
std::string baseNameOf(const std::string& path);

// Writes all of data, resuming after short writes; false with errno set on any error.
bool writeAll(int fd, std::string_view data);

// True, with errno set, if a test has asked that the system call named call fail (see
// FailureInjection.h); each call site asks before it makes the call.
bool injectedFailure(const char* call);

// The time backups are named by: the system's clock, shifted where a test asks.
timespec clockNow();

// A file descriptor that is closed with its owner; -1 holds none.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor held (if any) and holds fd; the close's result, 0 if none.
    int reset(int fd = -1);

  private:
    int fd_ = -1;
};

}  // namespace file_calls
