/*
 * Reads one range of a file, but only after the opened descriptor has proved to be the expected
 * file. Identity and bytes both come from that descriptor, so a rename over the path in between
 * cannot mix two files.
 */
#include "storage/FilePiece.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

std::optional<std::string> readFilePiece(const std::string& path, std::size_t from,
                                         std::size_t count, const FileIdentity& expected) {
    // Opened as RecordStream::open opens a table: a FIFO under the name never blocks.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> piece;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && expected.exists &&
        expected.device == static_cast<std::uint64_t>(info.st_dev) &&
        expected.inode == static_cast<std::uint64_t>(info.st_ino) &&
        expected.size == static_cast<std::uint64_t>(info.st_size) &&
        expected.modifiedNs == static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                                   static_cast<std::int64_t>(info.st_mtim.tv_nsec)) {
        const auto size = static_cast<std::size_t>(info.st_size);
        // With size 100, from 90 and count 50 this makes 10 bytes. A from at or past the end gives
        // an empty piece, not nullopt, and the test keeps size - from from wrapping around.
        std::string bytes(from < size ? std::min(count, size - from) : 0, '\0');
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n =
                ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(from + got));
            if (n < 0 && errno == EINTR) continue;
            // Zero means the file ended before its stated size; got then falls short and piece
            // stays nullopt.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got == bytes.size()) piece = std::move(bytes);
    }
    ::close(fd);
    return piece;
}
