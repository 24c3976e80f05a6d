#include "storage/FileCalls.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

#include "storage/FailureInjection.h"

namespace {
struct Injected {
    std::string call;
    int error;
    int passing;  // calls still to go through before it fails
};
std::vector<Injected>& injected() {
    static std::vector<Injected> failures;
    return failures;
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
    injected().push_back({call, error, 0});
}
void failAfter(const std::string& call, int error, int passing) {
    const std::lock_guard lock(injectedMutex());
    injected().push_back({call, error, passing});
}
void clear() {
    const std::lock_guard lock(injectedMutex());
    injected().clear();
}
}  // namespace failure_injection

namespace file_calls {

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

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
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

bool injectedFailure(const char* call) {
    const std::lock_guard lock(injectedMutex());
    for (Injected& failure : injected()) {
        if (failure.call != call) continue;
        if (failure.passing > 0) {
            --failure.passing;
            return false;
        }
        errno = failure.error;
        return true;
    }
    return false;
}

}  // namespace file_calls
