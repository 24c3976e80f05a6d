#include "storage/RecoveryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string_view>

#include "storage/AtomicFile.h"
#include "storage/FileCalls.h"

namespace {

constexpr std::string_view kMagic = "vehicle-registry recovery 1\n";
constexpr const char* kPrefix = ".vehicle-registry-recovery.";

// Reads "<number>\n" at pos; false when the bytes there are not that.
bool readNumber(std::string_view bytes, std::size_t& pos, std::size_t& value) {
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) return false;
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
    return dir == "." && tableFile.find('/') == std::string::npos ? name : dir + "/" + name;
}

FileReplacement writeRecovery(const std::string& tableFile, const GridCells& cells) {
    std::string content(kMagic);
    content += std::to_string(cells.cols) + "\n" + std::to_string(cells.rows) + "\n";
    for (const AnsiString& text : cells.cells) {
        content += std::to_string(text.str().size()) + "\n";
        content += text.str();
        content += '\n';
    }
    const std::string path = recoveryPathOf(tableFile);
    // The replacement keeps the owner and permission bits of the file it replaces, so the
    // file is first made (or set) with the table's: its temporary file is private to us, and
    // nothing is ever readable by more people than the table.
    struct stat table {};
    const bool known = ::stat(tableFile.c_str(), &table) == 0 && S_ISREG(table.st_mode);
    const mode_t mode = known ? ((table.st_mode & 0666) | S_IWUSR) : 0600;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    FileReplacement failed;
    if (fd < 0) {
        failed.error = SystemError{"open", errno, path};
        return failed;
    }
    if (::fchmod(fd, mode) != 0) failed.error = SystemError{"fchmod", errno, path};
    if (known) {
        // Where we may not give it the table's owner, it stays ours and private to us.
        if (::fchown(fd, table.st_uid, table.st_gid) != 0 && !failed.error) {
            [[maybe_unused]] const int kept = ::fchmod(fd, mode & 0600);
        }
    }
    ::close(fd);
    if (failed.error) return failed;
    return replaceFileAtomically(path, content);
}

std::optional<GridCells> readRecovery(const std::string& tableFile) {
    std::ifstream in(recoveryPathOf(tableFile), std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string_view view(bytes);
    if (!view.starts_with(kMagic)) return std::nullopt;
    std::size_t pos = kMagic.size();
    std::size_t cols = 0;
    std::size_t rows = 0;
    if (!readNumber(view, pos, cols) || !readNumber(view, pos, rows)) return std::nullopt;
    if (cols < 1 || rows < 1 || cols > 64 || rows > view.size()) return std::nullopt;
    GridCells cells;
    cells.cols = static_cast<int>(cols);
    cells.rows = static_cast<int>(rows);
    cells.cells.reserve(cols * rows);
    for (std::size_t i = 0; i < cols * rows; ++i) {
        std::size_t length = 0;
        if (!readNumber(view, pos, length) || length >= view.size() - pos ||
            view[pos + length] != '\n') {
            return std::nullopt;
        }
        cells.cells.emplace_back(std::string(view.substr(pos, length)));
        pos += length + 1;
    }
    if (pos != view.size()) return std::nullopt;
    return cells;
}

bool hasRecovery(const std::string& tableFile, long long* modified) {
    struct stat status {};
    if (::lstat(recoveryPathOf(tableFile).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    if (modified) *modified = static_cast<long long>(status.st_mtime);
    return true;
}

void removeRecovery(const std::string& tableFile) { ::unlink(recoveryPathOf(tableFile).c_str()); }
