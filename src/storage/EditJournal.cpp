/*
 * Encodes undo steps as checksummed records and later reads them back and applies them to a grid.
 * On the way out, journalStart gives the head of the journal, and a JournalStep gathers ops that
 * record() wraps by way of framed. On the way in, readJournal loads the bytes, parseJournal splits
 * them with nextRecord and keeps the step payloads undecoded, and replayStep decodes one payload
 * against the grid. Steps must be replayed in order, since the row numbers in an op refer to the
 * grid as the earlier ops left it.
 */
#include "storage/EditJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "storage/FileCalls.h"
#include "storage/FolderFiles.h"

namespace {

constexpr std::string_view kMagic = "vehicle-registry journal 1\n";
constexpr const char* kPrefix = ".vehicle-registry-journal.";
constexpr std::size_t kFrame = 8;  // length and checksum

void putU32(std::string& out, std::uint32_t value) {
    // Shifting puts the lowest byte first whatever the byte order of the machine: 258 is written
    // as 02 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void putU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
// The length goes first and counts bytes, so the text may hold line ends or zero bytes without any
// escaping.
void putText(std::string& out, const AnsiString& text) {
    putU32(out, static_cast<std::uint32_t>(text.str().size()));
    out += text.str();
}

std::uint32_t checksumOf(std::string_view payload) {
    return static_cast<std::uint32_t>(
        ::crc32(0L, reinterpret_cast<const Bytef*>(payload.data()),
                static_cast<uInt>(payload.size())));
}

// Both the length and the checksum cover the payload alone, not these eight bytes; nextRecord
// counts on that.
std::string framed(std::string_view payload) {
    std::string out;
    out.reserve(kFrame + payload.size());
    putU32(out, static_cast<std::uint32_t>(payload.size()));
    putU32(out, checksumOf(payload));
    out += payload;
    return out;
}

// Reads little-endian integers and texts from a payload; any read past its end fails and
// every later one too.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }
    std::uint64_t number(int size) {
        // pos_ never passes the end, so the subtraction cannot wrap. Once ok_ is false every read
        // gives 0, which lets callers read several fields and test ok() once.
        if (!ok_ || bytes_.size() - pos_ < static_cast<std::size_t>(size)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            // The cast through unsigned char keeps a byte of 0x80 or more from spreading its sign
            // over the higher bytes.
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i]))
                     << (8 * i);
        }
        pos_ += static_cast<std::size_t>(size);
        return value;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::uint64_t u64() { return number(8); }
    char byte() { return static_cast<char>(number(1)); }
    // The result is a view into the reader's bytes, so it must be copied if it is to outlive them.
    std::string_view text() {
        const std::uint32_t length = u32();
        if (!ok_ || bytes_.size() - pos_ < length) {
            ok_ = false;
            return {};
        }
        const std::string_view text = bytes_.substr(pos_, length);
        pos_ += length;
        return text;
    }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The next whole record's payload at pos, moving pos past it; nullopt at a torn or damaged one.
std::optional<std::string_view> nextRecord(std::string_view bytes, std::size_t& pos) {
    Reader frame(bytes.substr(pos, std::min<std::size_t>(kFrame, bytes.size() - pos)));
    const std::uint32_t length = frame.u32();
    const std::uint32_t checksum = frame.u32();
    // ok() comes first: it proves that eight bytes were there, without which the subtraction could
    // wrap.
    if (!frame.ok() || bytes.size() - pos - kFrame < length) return std::nullopt;
    const std::string_view payload = bytes.substr(pos + kFrame, length);
    if (checksumOf(payload) != checksum) return std::nullopt;
    // Moved only on success, so a failed call leaves pos at the bad record. A 5-byte payload
    // framed at 27 moves it to 40.
    pos += kFrame + length;
    return payload;
}

}  // namespace

std::string journalPathOf(const std::string& tableFile) {
    const std::string dir = file_calls::directoryOf(tableFile);
    const std::string name = kPrefix + file_calls::baseNameOf(tableFile);
    // "owners.txt" gives a bare name, while a path written with a slash keeps its folder part.
    return dir == "." && tableFile.find('/') == std::string::npos ? name : dir + "/" + name;
}

void JournalStep::cellSet(int col, int row, const AnsiString& text) {
    ops_.push_back('c');
    putU32(ops_, static_cast<std::uint32_t>(col));
    putU32(ops_, static_cast<std::uint32_t>(row));
    putText(ops_, text);
}

void JournalStep::rowsInserted(int at, int count) {
    ops_.push_back('i');
    putU32(ops_, static_cast<std::uint32_t>(at));
    putU32(ops_, static_cast<std::uint32_t>(count));
}

void JournalStep::rowsRemoved(int at, int count) {
    ops_.push_back('r');
    putU32(ops_, static_cast<std::uint32_t>(at));
    putU32(ops_, static_cast<std::uint32_t>(count));
}

void JournalStep::gridWhole(const TStringGrid& grid) {
    ops_.clear();  // what came before is replaced by this
    ops_.push_back('g');
    // The size goes before the texts because replayStep must shape the grid before filling it, in
    // this same row by row order.
    putU32(ops_, static_cast<std::uint32_t>(grid.ColCount()));
    putU32(ops_, static_cast<std::uint32_t>(grid.RowCount()));
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) putText(ops_, grid.Cells(col, row));
    }
}

// The 9 is the kind byte and the eight bytes of the sequence. The ops stay in place, so clear() is
// needed before the next step is gathered.
std::string JournalStep::record(std::uint64_t sequence) const {
    std::string payload;
    payload.reserve(9 + ops_.size());
    payload.push_back('S');
    putU64(payload, sequence);
    payload += ops_;
    return framed(payload);
}

std::string journalStart(const FileIdentity& base, int cols) {
    std::string payload(1, 'B');
    // The order and widths from here on must match the reads in parseJournal.
    payload.push_back(base.exists ? 1 : 0);
    putU64(payload, base.device);
    putU64(payload, base.inode);
    putU64(payload, base.size);
    putU64(payload, static_cast<std::uint64_t>(base.modifiedNs));
    putU64(payload, base.hash);
    putU32(payload, static_cast<std::uint32_t>(cols));
    return std::string(kMagic) + framed(payload);
}

std::string journalRecordOf(std::string_view payload) { return framed(payload); }

std::optional<JournalContents> parseJournal(std::string_view bytes) {
    if (!bytes.starts_with(kMagic)) return std::nullopt;
    std::size_t pos = kMagic.size();
    const std::optional<std::string_view> first = nextRecord(bytes, pos);
    if (!first) return std::nullopt;
    Reader start(*first);
    JournalContents contents;
    if (start.byte() != 'B') return std::nullopt;
    contents.base.exists = start.byte() != 0;
    contents.base.device = start.u64();
    contents.base.inode = start.u64();
    contents.base.size = start.u64();
    contents.base.modifiedNs = static_cast<std::int64_t>(start.u64());
    contents.base.hash = start.u64();
    contents.cols = static_cast<int>(start.u32());
    // One test covers all the reads above. A column count beyond the range of int turns negative
    // in the cast and is refused too.
    if (!start.ok() || contents.cols < 1) return std::nullopt;
    while (pos < bytes.size()) {
        const std::optional<std::string_view> step = nextRecord(bytes, pos);
        // With no whole record the reader gets an empty view, so the two reads below yield 0
        // instead of touching an absent value.
        Reader head(step ? *step : std::string_view());
        const char kind = head.byte();
        const std::uint64_t sequence = head.u64();
        // Reading stops at the first bad record, even if whole ones follow, because later steps
        // build on the lost one.
        if (!step || !head.ok() || kind != 'S') {
            contents.tornTail = true;
            break;
        }
        contents.lastSequence = sequence;
        // Copied into a string, since the view points into bytes that readJournal drops on return.
        contents.steps.emplace_back(*step);
    }
    return contents;
}

std::optional<JournalContents> readJournal(const std::string& tableFile) {
    const folder_files::UniqueFd in = folder_files::openOwnSoleFile(journalPathOf(tableFile));
    if (!in.valid()) return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        // A signal that interrupts the read is no failure, so the read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return parseJournal(bytes);
}

bool replayStep(std::string_view payload, TStringGrid& grid) {
    Reader in(payload);
    if (in.byte() != 'S') return false;
    // The sequence is skipped, not checked; keeping the steps in order is up to the caller.
    in.u64();
    while (in.ok() && !in.atEnd()) {
        const char op = in.byte();
        if (op == 'c') {
            const auto col = static_cast<int>(in.u32());
            const auto row = static_cast<int>(in.u32());
            const std::string_view text = in.text();
            // Tested before the grid is touched. The checks for negatives also catch stored values
            // too large for an int.
            if (!in.ok() || col < 0 || col >= grid.ColCount() || row < 0 ||
                row >= grid.RowCount()) {
                return false;
            }
            grid.setCells(col, row, AnsiString(std::string(text)));
        } else if (op == 'i' || op == 'r') {
            const auto at = static_cast<int>(in.u32());
            const auto count = static_cast<int>(in.u32());
            if (!in.ok() || count < 1 || at < 0) return false;
            if (op == 'i') {
                // at may equal the row count, which adds the rows at the end.
                if (at > grid.RowCount()) return false;
                grid.insertRows(at, count);
            } else {
                if (at + count > grid.RowCount()) return false;
                // deleteRows takes the first and last row: at 3 with count 2 removes rows 3 and 4.
                grid.deleteRows(at, at + count - 1);
            }
        } else if (op == 'g') {
            const auto cols = static_cast<int>(in.u32());
            const auto rows = static_cast<int>(in.u32());
            // Every cell takes at least the four bytes of its length, so a grid with more cells
            // than the payload has bytes cannot be genuine. Refusing it before the resize avoids a
            // huge allocation: 1000 by 1000 cells in a 50-byte payload stops here.
            if (!in.ok() || cols < 1 || rows < 1 ||
                static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) >
                    payload.size()) {
                return false;
            }
            grid.beginUpdate();
            grid.setColCount(cols);
            grid.setRowCount(rows);
            // A text cut short ends both loops but still reaches endUpdate, keeping it paired with
            // beginUpdate; the final in.ok() then reports the failure.
            for (int row = 0; row < rows && in.ok(); ++row) {
                for (int col = 0; col < cols && in.ok(); ++col) {
                    grid.setCells(col, row, AnsiString(std::string(in.text())));
                }
            }
            grid.endUpdate();
        } else {
            return false;
        }
    }
    return in.ok();
}

bool hasJournal(const std::string& tableFile, long long* modified) {
    struct stat status {};
    // lstat looks at a link itself, not its target. Only the status is examined, so readJournal
    // may still give nullopt for what the file holds.
    if (::lstat(journalPathOf(tableFile).c_str(), &status) != 0 ||
        !folder_files::isOwnSoleFile(status)) {
        return false;
    }
    if (modified) *modified = static_cast<long long>(status.st_mtime);
    return true;
}
