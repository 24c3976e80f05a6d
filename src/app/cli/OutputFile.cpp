#include "app/cli/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kStandardOutput = "standard output";

SystemError lastError(const char* call, const std::string& path) { return {call, errno, path}; }

// Writes all of bytes, resuming after short writes and interruptions; false with errno set.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool isStream(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// Writes into the FIFO or character device at path; its reader, if a FIFO, is waited for.
OutputResult writeStream(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {OutputResult::Refusal::None, lastError("open", path)};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const SystemError error = lastError("fstat", path);
        ::close(fd);
        return {OutputResult::Refusal::None, error};
    }
    // Opened without O_TRUNC, so a regular file swapped in meanwhile is still untouched.
    if (!isStream(opened.st_mode)) {
        ::close(fd);
        return {OutputResult::Refusal::Changed, std::nullopt};
    }
    if (!writeAll(fd, bytes)) {
        const SystemError error = lastError("write", path);
        ::close(fd);
        return {OutputResult::Refusal::None, error};
    }
    if (::close(fd) != 0) return {OutputResult::Refusal::None, lastError("close", path)};
    return {};
}

mode_t currentUmask() {
    // The program has one thread when it exports, so the umask may be read by setting it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Replaces the regular file (or nothing) at path with bytes, through a temporary file beside
// it. existing: the file's status, if one stands there.
OutputResult replaceFile(const std::string& path, std::string_view bytes,
                         const struct stat* existing) {
    const std::size_t slash = path.rfind('/');
    std::string temporary = folderOf(path) + "/." +
                            (slash == std::string::npos ? path : path.substr(slash + 1)) +
                            ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return {OutputResult::Refusal::None, lastError("mkostemp", folderOf(path))};
    auto failed = [&](const char* call) {
        const SystemError error = lastError(call, path);
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return OutputResult{OutputResult::Refusal::None, error};
    };
    const mode_t mode = existing ? (existing->st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(fd, mode) != 0) return failed("fchmod");
    if (!writeAll(fd, bytes)) return failed("write");
    if (::fsync(fd) != 0) return failed("fsync");
    const int closed = ::close(fd);
    if (closed != 0) {
        const SystemError error = lastError("close", path);
        ::unlink(temporary.c_str());
        return {OutputResult::Refusal::None, error};
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const SystemError error = lastError("rename", path);
        ::unlink(temporary.c_str());
        return {OutputResult::Refusal::None, error};
    }
    return {};
}

}  // namespace

OutputResult writeOutputFile(const std::string& path, std::string_view bytes) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // A dangling symlink is replaced by the file, as a name that holds nothing.
        if (errno == ENOENT) return replaceFile(path, bytes, nullptr);
        return {OutputResult::Refusal::None, lastError("stat", path)};
    }
    if (isStream(status.st_mode)) return writeStream(path, bytes);
    if (S_ISDIR(status.st_mode)) return {OutputResult::Refusal::Folder, std::nullopt};
    if (S_ISBLK(status.st_mode)) return {OutputResult::Refusal::BlockDevice, std::nullopt};
    if (S_ISSOCK(status.st_mode)) return {OutputResult::Refusal::Socket, std::nullopt};
    // A regular file: through a symlink, the file it points to is the one replaced.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char target[PATH_MAX];
        if (::realpath(path.c_str(), target) == nullptr) {
            return {OutputResult::Refusal::None, lastError("realpath", path)};
        }
        return replaceFile(target, bytes, &status);
    }
    return replaceFile(path, bytes, &status);
}

std::optional<SystemError> writeStandardOutput(std::string_view bytes) {
    if (!writeAll(STDOUT_FILENO, bytes)) return lastError("write", kStandardOutput);
    return std::nullopt;
}

std::optional<SystemError> closeStandardOutput() {
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) return lastError("close", kStandardOutput);
    return std::nullopt;
}

std::string callAndReason(const SystemError& error) {
    return error.call + ": " + std::strerror(error.error);
}

std::string outputFailure(const OutputResult& result) {
    switch (result.refusal) {
        case OutputResult::Refusal::Folder:
            return "it is a folder";
        case OutputResult::Refusal::BlockDevice:
            return "it is a block device, which is neither written to nor replaced";
        case OutputResult::Refusal::Socket:
            return "it is a socket, which cannot be written to as a file";
        case OutputResult::Refusal::Changed:
            return "it became a regular file while it was opened as a stream; it was not "
                   "written";
        case OutputResult::Refusal::None:
            break;
    }
    return result.error ? callAndReason(*result.error) : std::string();
}
