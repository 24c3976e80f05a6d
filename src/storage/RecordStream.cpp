#include "storage/RecordStream.h"

#include <absl/hash/hash.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/SysUtils.h"
#include "storage/SplitReading.h"

RecordStream::RecordStream(std::string bytes)
    : shared_(std::make_shared<const std::string>(std::move(bytes))), bytes_(*shared_) {}

RecordStream::RecordStream(std::shared_ptr<const std::string> bytes)
    : shared_(std::move(bytes)), bytes_(*shared_) {}

namespace {

FileIdentity identityFrom(const struct stat& info) {
    FileIdentity identity;
    identity.exists = true;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                          static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return identity;
}

// Reads the whole of a regular file; false with errno set on a read error.
bool readAll(int fd, std::size_t expected, std::string& bytes) {
    if (worthThreads(expected)) {
        // The pages of a large file's room are taken on the threads first: taking them one by
        // one in the resize below, on this thread alone, costs as long as the reading itself.
        bytes.reserve(expected);
        const std::uintptr_t room = reinterpret_cast<std::uintptr_t>(bytes.data());
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        inPieces(expected, [&](std::size_t at, std::size_t end) {
            const std::uintptr_t first = (room + at + page - 1) / page * page;
            const std::uintptr_t last = (room + end) / page * page;
            // Where the system cannot, the resize takes them as before.
            if (first < last) {
                (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
            }
        });
    }
    bytes.resize(expected);
    std::size_t got = 0;
    if (worthThreads(expected)) {
        // A large file in pieces, on several threads: copying it out of the page cache is
        // most of the time its reading takes. A piece that comes short (the file shrank, or a
        // read failed) has it all read again below, from the start.
        std::atomic<bool> whole{true};
        inPieces(expected, [&](std::size_t at, std::size_t end) {
            while (at < end && whole) {
                const ssize_t n = ::pread(fd, bytes.data() + at, end - at, static_cast<off_t>(at));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    whole = false;
                    return;
                }
                at += static_cast<std::size_t>(n);
            }
        });
        if (whole && ::lseek(fd, static_cast<off_t>(expected), SEEK_SET) ==
                         static_cast<off_t>(expected)) {
            got = expected;
        }
    }
    for (;;) {
        if (got == bytes.size()) {
            // The file may have grown since it was measured: read on until the end, but
            // through a small buffer first, so that a file of the size measured, the usual
            // case, is held in exactly its size rather than in room grown for more.
            char more[4096];
            const ssize_t n = ::read(fd, more, sizeof more);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) break;
            bytes.append(more, static_cast<std::size_t>(n));
            got = bytes.size();
            bytes.resize(got + std::max<std::size_t>(got / 2, 4096));
            continue;
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

}  // namespace

bool OpenTableFile::open(const std::string& path) {
    close();
    path_ = path;
    openError_.reset();
    notRegular_ = false;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        openError_ = SystemError{"open", errno, path};
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        openError_ = SystemError{"fstat", errno, path};
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        notRegular_ = true;
        openError_ = SystemError{"open", S_ISDIR(info.st_mode) ? EISDIR : ENODEV, path};
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::optional<std::string> OpenTableFile::head(std::size_t count) const {
    if (fd_ < 0) return std::nullopt;
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        // pread leaves the file's offset where the whole reading starts.
        const ssize_t n = ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

void OpenTableFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RecordStream::open(const std::string& path, bool hashBytes) {
    OpenTableFile file;
    file.open(path);
    return open(file, hashBytes);
}

bool RecordStream::open(OpenTableFile& file, bool hashBytes) {
    shared_.reset();
    bytes_ = {};
    pos_ = 0;
    eof_ = false;
    fail_ = true;  // until the file has been read
    openError_ = file.openError_;
    notRegular_ = file.notRegular_;
    identity_ = FileIdentity();
    if (!file.isOpen()) return false;
    const int fd = file.fd_;
    const std::string& path = file.path_;
    // Measured again: a file opened a while ago may have grown since.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        openError_ = SystemError{"fstat", errno, path};
        file.close();
        return false;
    }
    std::string bytes;
    const bool read = readAll(fd, static_cast<std::size_t>(info.st_size), bytes);
    const int readError = errno;
    file.close();
    if (!read) {
        openError_ = SystemError{"read", readError, path};
        return false;
    }
    identity_ = identityFrom(info);
    if (hashBytes) identity_.hash = std::hash<std::string_view>{}(bytes);
    fail_ = false;
    shared_ = std::make_shared<const std::string>(std::move(bytes));
    bytes_ = *shared_;
    return true;
}

FileIdentity identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FileIdentity();
    return identityFrom(info);
}

namespace {
constexpr std::size_t kHashPieceBytes = std::size_t{1} << 20;
}  // namespace

std::uint64_t pieceHashOf(std::string_view bytes) {
    // The hash of each piece on its own (on several threads for a large file), then the
    // pieces' hashes chained in order, as hashedIdentityOf chains them.
    std::vector<std::size_t> pieces((bytes.size() + kHashPieceBytes - 1) / kHashPieceBytes);
    inPieces(pieces.size() * kHashPieceBytes, [&](std::size_t first, std::size_t end) {
        for (std::size_t piece = (first + kHashPieceBytes - 1) / kHashPieceBytes;
             piece * kHashPieceBytes < end && piece < pieces.size(); ++piece) {
            pieces[piece] = absl::HashOf(bytes.substr(piece * kHashPieceBytes, kHashPieceBytes));
        }
    });
    std::uint64_t hash = 0;
    for (const std::size_t piece : pieces) hash = absl::HashOf(hash, piece);
    return absl::HashOf(hash, bytes.size());
}

FileIdentity hashedIdentityOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FileIdentity();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileIdentity();
    }
    // Whole pieces, as pieceHashOf cuts them, each read where it stands (on several threads
    // for a large file) and hashed on its own, then chained in order.
    const auto size = static_cast<std::size_t>(info.st_size);
    std::vector<std::size_t> pieces((size + kHashPieceBytes - 1) / kHashPieceBytes);
    std::atomic<bool> cut{false};  // fewer bytes than the status said, or a failed read
    inPieces(pieces.size() * kHashPieceBytes, [&](std::size_t first, std::size_t end) {
        const auto buffer = std::make_unique_for_overwrite<char[]>(kHashPieceBytes);
        for (std::size_t piece = (first + kHashPieceBytes - 1) / kHashPieceBytes;
             piece * kHashPieceBytes < end && piece < pieces.size() && !cut; ++piece) {
            const std::size_t from = piece * kHashPieceBytes;
            const std::size_t wanted = std::min(kHashPieceBytes, size - from);
            std::size_t got = 0;
            while (got < wanted) {
                const ssize_t n = ::pread(fd, buffer.get() + got, wanted - got,
                                          static_cast<off_t>(from + got));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            if (got < wanted) {
                cut = true;
                break;
            }
            pieces[piece] = absl::HashOf(std::string_view(buffer.get(), wanted));
        }
    });
    // A file written to meanwhile is told by its status after the reading.
    struct stat after {};
    const bool same = !cut && ::fstat(fd, &after) == 0 && after.st_size == info.st_size &&
                      after.st_mtim.tv_sec == info.st_mtim.tv_sec &&
                      after.st_mtim.tv_nsec == info.st_mtim.tv_nsec;
    ::close(fd);
    if (!same) return FileIdentity();
    std::uint64_t hash = 0;
    for (const std::size_t piece : pieces) hash = absl::HashOf(hash, piece);
    FileIdentity identity = identityFrom(info);
    identity.hash = absl::HashOf(hash, size);
    return identity;
}

RecordStream RecordStream::resumedAt(std::size_t position) const {
    RecordStream resumed;
    resumed.shared_ = shared_;
    resumed.bytes_ = bytes_;
    resumed.pos_ = position;
    return resumed;
}

void RecordStream::resumeAt(std::size_t position) {
    pos_ = position;
    eof_ = false;
    fail_ = false;
}

// The loops below work on local copies of the view and the position, which the compiler can
// keep in registers while it writes the word.
bool RecordStream::skipWhitespace() {
    if (!good()) {
        fail_ = true;
        return false;
    }
    const std::string_view bytes = bytes_;
    std::size_t pos = pos_;
    while (pos < bytes.size() && isRecordSpace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    pos_ = pos;
    if (pos == bytes.size()) {
        eof_ = true;
        fail_ = true;
        return false;
    }
    return true;
}

bool RecordStream::extractWord(std::string& word) {
    std::string_view view;
    if (!extractWord(view)) return false;
    word.assign(view);
    return true;
}

bool RecordStream::extractWord(std::string_view& word) {
    if (!skipWhitespace()) return false;
    const std::string_view bytes = bytes_;
    const std::size_t start = pos_;
    std::size_t pos = start;
    while (pos < bytes.size() && !isRecordSpace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    pos_ = pos;
    word = bytes.substr(start, pos - start);
    if (pos == bytes.size()) eof_ = true;
    return true;
}

bool RecordStream::extractNumber(std::uint32_t& value) {
    if (!skipWhitespace()) return false;
    const std::string_view bytes = bytes_;
    std::uint64_t number = 0;
    const std::size_t start = pos_;
    std::size_t pos = start;
    while (pos < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[pos]);
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
        if (number > 0xFFFFFFFFull) {
            pos_ = pos;
            fail_ = true;
            return false;
        }
        ++pos;
    }
    pos_ = pos;
    if (pos == start) {
        fail_ = true;
        return false;
    }
    if (pos == bytes.size()) eof_ = true;
    value = static_cast<std::uint32_t>(number);
    return true;
}

namespace {
// The words of bytes, which begins and ends with one, joined by single blanks.
std::string joinedWords(std::string_view bytes) {
    std::string joined;
    joined.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        while (isRecordSpace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        const std::size_t start = pos;
        while (pos < bytes.size() && !isRecordSpace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        if (!joined.empty()) joined += ' ';
        joined.append(bytes.substr(start, pos - start));
    }
    return joined;
}
}  // namespace

RecordStream::FieldSpan RecordStream::scanField() {
    // Word by word as extractWord reads them, until a break word or the end test holds.
    FieldSpan span;
    if (!good()) return span;
    const std::string_view bytes = bytes_;
    std::size_t pos = pos_;
    for (;;) {
        while (pos < bytes.size() && isRecordSpace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        if (pos == bytes.size()) {  // no word: the extraction fails at the end
            eof_ = true;
            fail_ = true;
            break;
        }
        const std::size_t start = pos;
        while (pos < bytes.size() && !isRecordSpace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        if (pos == bytes.size()) eof_ = true;
        if (bytes[start] == '<') {
            span.broken = true;
            break;
        }
        if (span.begin == std::string_view::npos) {
            span.begin = start;
        } else if (start != span.end + 1 || bytes[span.end] != ' ') {
            span.singleBlanks = false;
        }
        span.end = pos;
        if (eof_) break;
    }
    pos_ = pos;
    return span;
}

AnsiString readField(RecordStream& in) { return fieldText(in, in.scanField()); }

AnsiString fieldText(const RecordStream& in, const RecordStream::FieldSpan& span) {
    // The field is the span of its words with their whitespace runs made single blanks; as the
    // savers write fields, the span needs no such change.
    if (span.begin == std::string_view::npos) return AnsiString();
    const std::string_view words = in.bytes().substr(span.begin, span.end - span.begin);
    if (span.broken) {
        if (span.singleBlanks) return AnsiString(trimmedView(words));
        return AnsiString(trimmedView(joinedWords(words)));
    }
    // The end test held before a break word: every word read is kept, each followed by one
    // blank, untrimmed (the last word of a file that ends without whitespace among them).
    std::string text = joinedWords(words);
    text += ' ';
    return AnsiString(std::move(text));
}

void skipField(RecordStream& in) { (void)in.scanField(); }

bool hasBreakWord(const AnsiString& text) {
    // Judged on the text as a field stores it: Trim also strips control bytes that are no
    // whitespace to the reader, so "\x01<b" is written as the break word "<b".
    const AnsiString stored = Trim(text);
    const std::string& bytes = stored.str();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool wordStart = i == 0 || isRecordSpace(static_cast<unsigned char>(bytes[i - 1]));
        if (wordStart && bytes[i] == '<') return true;
    }
    return false;
}

bool readNumberLine(RecordStream& in, std::uint32_t& number, bool& flag) {
    std::uint32_t flagValue = 0;
    in.extractNumber(number);
    if (atEnd(in)) return false;
    in.extractNumber(flagValue);
    if (atEnd(in)) return false;
    flag = flagValue == 1;
    return true;
}

AnsiString formatNumberLine(std::uint32_t number, bool flag) {
    return AnsiString(number) + (flag ? " 1\n" : " 0\n");
}
