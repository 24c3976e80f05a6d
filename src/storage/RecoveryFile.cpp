/*
 * Keeps a grid's size and cell texts in a file beside the table file, and gives them back only
 * when every byte fits the format. Writer and reader must agree on that format: the magic line,
 * the column count, the row count, then for each cell its byte length, its text and a line feed. A
 * grid goes out through GridCells::of and writeRecovery, and comes back through readRecovery and
 * putInto. The path is worked out anew from the table file's name each time, so callers must pass
 * the same name.
 */
#include "storage/RecoveryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "storage/FileCalls.h"
#include "storage/FolderFiles.h"

namespace {

using file_calls::injectedFailure;

// The reader compares this text whole, so any change to it makes recovery files already on disk
// unreadable.
constexpr std::string_view kMagic = "vehicle-registry recovery 1\n";
constexpr const char* kPrefix = ".vehicle-registry-recovery.";

// Reads "<number>\n" at pos; false when the bytes there are not that.
bool readNumber(std::string_view bytes, std::size_t& pos, std::size_t& value) {
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) return false;
    // Parsing must end exactly at the line feed: "12x", an empty line, a sign or a number too big
    // for size_t is refused. pos moves only on success, though value may already have changed.
    const auto [ptr, error] = std::from_chars(bytes.data() + pos, bytes.data() + end, value);
    if (error != std::errc() || ptr != bytes.data() + end) return false;
    pos = end + 1;
    return true;
}

}  // namespace

GridCells GridCells::of(const TStringGrid& grid) {
    GridCells copy;
    copy.cols = grid.ColCount();
    copy.rows = grid.RowCount();
    copy.cells.reserve(static_cast<std::size_t>(copy.cols) * static_cast<std::size_t>(copy.rows));
    for (int row = 0; row < copy.rows; ++row) {
        for (int col = 0; col < copy.cols; ++col) copy.cells.push_back(grid.Cells(col, row));
    }
    return copy;
}

// cells must hold rows * cols texts, since at() checks no bounds.
void GridCells::putInto(TStringGrid& grid) const {
    grid.setColCount(cols);
    grid.setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) grid.setCells(col, row, at(col, row));
    }
}

std::string recoveryPathOf(const std::string& tableFile) {
    const std::string dir = file_calls::directoryOf(tableFile);
    const std::string name = kPrefix + file_calls::baseNameOf(tableFile);
    // "data/owners.txt" gives "data/.vehicle-registry-recovery.owners.txt"; a bare name stays
    // bare, without "./" before it.
    return dir == "." && tableFile.find('/') == std::string::npos ? name : dir + "/" + name;
}

FileReplacement writeRecovery(const std::string& tableFile, const GridCells& cells) {
    std::string content(kMagic);
    content += std::to_string(cells.cols) + "\n" + std::to_string(cells.rows) + "\n";
    for (const AnsiString& text : cells.cells) {
        // The length counts bytes, so a text may itself hold line feeds: "a", line feed, "b" is
        // stored with length 3.
        content += std::to_string(text.str().size()) + "\n";
        content += text.str();
        content += '\n';
    }
    FileReplacement outcome;
    const std::string path = recoveryPathOf(tableFile);
    const std::string dir = file_calls::directoryOf(path);
    const std::string name = file_calls::baseNameOf(path);
    // The default argument reads errno at the point of each call, so nothing that may change errno
    // can stand between the failing call and this one.
    const auto fail = [&](const char* call, const std::string& on, int error = errno) {
        outcome.error = SystemError{call, error, on};
        return outcome;
    };
    const folder_files::UniqueFd folder = folder_files::openFolder(dir);
    if (!folder.valid()) return fail("open", dir);
    // A new file of our own, mode 0600, whatever stands under the table's name or the
    // recovery name (neither is opened for writing, nor are their owners or bits copied: a
    // link or a hard link planted there leads to someone else's file, and a recovery file
    // given to another user could be rewritten by him before we read it back).
    const std::string prefix = "." + name + ".saving-";
    folder_files::removeStaleTemporaries(folder.get(), prefix, false);
    std::optional<folder_files::Temporary> made =
        folder_files::createTemporary(folder.get(), prefix);
    if (!made) return fail("mkostemp", dir);
    const std::string temporary = dir + "/" + made->name;
    std::optional<SystemError> error;
    // Only the first failure is kept; a later failing close cannot hide the write error that came
    // before it.
    const auto check = [&](bool done, const char* call) {
        if (!done && !error) error = SystemError{call, errno, temporary};
    };
    const int fd = made->fd.get();
    check(file_calls::writeAll(fd, content), "write");
    // Synced before the rename, so that after a crash the recovery name does not lead to contents
    // that never reached the disk.
    if (!error) check(!injectedFailure("fsync") && ::fsync(fd) == 0, "fsync");
    if (!error) check(!injectedFailure("fchmod") && ::fchmod(fd, 0600) == 0, "fchmod");
    // Runs after a failed step too, to release the descriptor; a failing close also prevents the
    // rename.
    check(made->fd.reset() == 0, "close");
    if (!error && (injectedFailure("rename") ||
                   ::renameat(folder.get(), made->name.c_str(), folder.get(), name.c_str()) != 0)) {
        error = SystemError{"rename", errno, path};
    }
    if (error) {
        ::unlinkat(folder.get(), made->name.c_str(), 0);
        outcome.error = std::move(error);
        return outcome;
    }
    // The new file already stands under its name here, so the outcome remains a success.
    folder_files::syncFolder(folder.get());
    return outcome;
}

std::optional<GridCells> readRecovery(const std::string& tableFile) {
    // A link under the name is not followed, nor is a file taken that we did not make: what
    // they hold was not written here.
    const folder_files::UniqueFd in = folder_files::openOwnSoleFile(recoveryPathOf(tableFile));
    if (!in.valid()) return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string_view view(bytes);
    if (!view.starts_with(kMagic)) return std::nullopt;
    std::size_t pos = kMagic.size();
    std::size_t cols = 0;
    std::size_t rows = 0;
    if (!readNumber(view, pos, cols) || !readNumber(view, pos, rows)) return std::nullopt;
    // Checked before the multiplication below: with at most 64 columns and no more rows than the
    // file has bytes, a damaged count cannot ask for an arbitrarily large reserve.
    if (cols < 1 || rows < 1 || cols > 64 || rows > view.size()) return std::nullopt;
    GridCells cells;
    cells.cols = static_cast<int>(cols);
    cells.rows = static_cast<int>(rows);
    cells.cells.reserve(cols * rows);
    for (std::size_t i = 0; i < cols * rows; ++i) {
        std::size_t length = 0;
        // Subtracting from the size avoids the overflow that pos + length could have. With 4 bytes
        // left, length 3 passes and 4 is refused, as the closing line feed needs a byte.
        if (!readNumber(view, pos, length) || length >= view.size() - pos ||
            view[pos + length] != '\n') {
            return std::nullopt;
        }
        cells.cells.emplace_back(std::string(view.substr(pos, length)));
        pos += length + 1;
    }
    // Bytes after the last cell mean the counts do not match the contents.
    if (pos != view.size()) return std::nullopt;
    return cells;
}

// Judges the file's status alone, so a damaged file still gives true where readRecovery gives
// nullopt. On false, modified is left untouched.
bool hasRecovery(const std::string& tableFile, long long* modified) {
    struct stat status {};
    if (::lstat(recoveryPathOf(tableFile).c_str(), &status) != 0 ||
        !folder_files::isOwnSoleFile(status)) {
        return false;
    }
    if (modified) *modified = static_cast<long long>(status.st_mtime);
    return true;
}

// A link under the name is removed itself, not its target.
void removeRecovery(const std::string& tableFile) { ::unlink(recoveryPathOf(tableFile).c_str()); }
