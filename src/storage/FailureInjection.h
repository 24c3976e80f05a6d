#pragma once

// For tests only: makes a system call of the savers fail, to prove what a save does when it
// does. The program never calls these.

#include <string>

namespace failure_injection {

// From now on every call named call (as SystemError::call names it: "write", "fsync",
// "rename", "link", "fchown", ...) fails with error, until clear().
void fail(const std::string& call, int error);
// The same after the first passing calls named call have gone through (a failure in the
// second of two saves).
void failAfter(const std::string& call, int error, int passing);
// The process kills itself (SIGKILL) at the call named call after passes such calls went
// through: a save cut off at that point, as by a kill or a power loss. For forked children.
void killAt(const std::string& call, int passes);
// The clock the savers name backups by runs seconds ahead (or behind, when negative) of the
// system's, until clear().
void shiftClock(long long seconds);
void clear();

}  // namespace failure_injection
