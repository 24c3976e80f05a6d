/*
 * Splits paths, writes whole buffers, reads the clock and closes descriptors for the savers, and
 * lets chosen calls be made to fail. The failure_injection functions fill one process-wide list;
 * injectedFailure looks a call's name up in it, and writeAll asks before each write. The clock
 * shift is shared in the same way by shiftClock, clear and clockNow.
 */
#include "storage/FileCalls.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "storage/FailureInjection.h"

namespace {

struct Injected {
    std::string call;
    int error = 0;
    int passing = 0;    // calls still let through before it acts
    bool kill = false;  // killAt: the process kills itself instead of failing the call
};

// Built on first use, so it can be called during static initialization too. Callers hold
// injectedMutex for as long as they use the reference.
std::vector<Injected>& injected() {
    static std::vector<Injected> failures;
    return failures;
}

long long& clockShift() {
    static long long seconds = 0;
    return seconds;
}

// The journal writer asks from a thread of its own.
std::mutex& injectedMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

namespace failure_injection {
void fail(const std::string& call, int error) {
    const std::lock_guard lock(injectedMutex());
    injected().push_back({call, error, 0, false});
}
void failAfter(const std::string& call, int error, int passing) {
    const std::lock_guard lock(injectedMutex());
    injected().push_back({call, error, passing, false});
}
void killAt(const std::string& call, int passes) {
    const std::lock_guard lock(injectedMutex());
    injected().push_back({call, 0, passes, true});
}
void shiftClock(long long seconds) { clockShift() = seconds; }
void clear() {
    const std::lock_guard lock(injectedMutex());
    injected().clear();
    clockShift() = 0;
}
}  // namespace failure_injection

namespace file_calls {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/t.txt" the cut below would give an empty string, so the root is named outright.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // Asked on every turn, so resuming after a short write or EINTR counts as another call.
        if (injectedFailure("write")) return false;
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

// The first entry for call decides, and it stays until clear. After failAfter("write", ENOSPC, 2),
// two calls take passing from 2 to 0 and go through; the third and later ones get ENOSPC.
bool injectedFailure(const char* call) {
    const std::lock_guard lock(injectedMutex());
    for (Injected& entry : injected()) {
        if (entry.call != call) continue;
        if (entry.passing > 0) {
            --entry.passing;
            return false;
        }
        if (entry.kill) ::raise(SIGKILL);
        errno = entry.error;
        return true;
    }
    return false;
}

timespec clockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += static_cast<time_t>(clockShift());
    return now;
}

// fd is stored even when the close fails, so the old number is not closed a second time.
int UniqueFd::reset(int fd) {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = fd;
    return result;
}

}  // namespace file_calls
