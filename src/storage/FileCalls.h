#pragma once

// Helpers that the savers' system calls share: the storage library's own, not the program's.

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

}  // namespace file_calls
