#include "tables/RegistryCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/TStringGrid.h"
#include "storage/AtomicFile.h"
#include "storage/KeyIndex.h"
#include "storage/ReadingScope.h"
#include "storage/RecordStream.h"

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The later records whose key cell equals an earlier record's. The loader shows a key as the
// finder compares it (a text as stored, a number by the display rule), so equal cells are
// equal keys. Sorting hashes of the cells, rather than hashing copies of them into a map or
// sorting the texts, keeps this cheap on a large table.
void findDuplicates(const TStringGrid& grid, int records, TableCheck& check) {
    const int col = check.table->keyColumn;
    if (col < 0) return;
    const auto key = [&](int row) { return grid.CellView(col, row); };
    std::vector<std::pair<std::size_t, int>> hashes;  // in hash order, then row order
    hashes.reserve(static_cast<std::size_t>(records));
    for (int row = 0; row < records; ++row) {
        hashes.emplace_back(std::hash<std::string_view>{}(key(row)), row);
    }
    std::sort(hashes.begin(), hashes.end());
    for (std::size_t begin = 0, end = 0; begin < hashes.size(); begin = end) {
        while (end < hashes.size() && hashes[end].first == hashes[begin].first) ++end;
        // Among equal hashes, the first record with the same text is the earliest one.
        for (std::size_t i = begin + 1; i < end; ++i) {
            for (std::size_t earlier = begin; earlier < i; ++earlier) {
                if (key(hashes[earlier].second) != key(hashes[i].second)) continue;
                check.duplicates.push_back(
                    {hashes[i].second, hashes[earlier].second, AnsiString(key(hashes[i].second))});
                break;
            }
        }
    }
    std::sort(check.duplicates.begin(), check.duplicates.end(),
              [](const TableCheck::Duplicate& a, const TableCheck::Duplicate& b) {
                  return a.record < b.record;
              });
}

// Whether every column of the table is one text field of the file, in column order: then the
// file's fields can be read back without the table's reader. The tables that refer to others
// are of this kind.
bool storesTextFields(const TableInfo& table) {
    return std::all_of(table.columns.begin(), table.columns.end(), [](const ColumnSpec& column) {
        return column.kind == ColumnKind::Text || column.kind == ColumnKind::KeyText ||
               column.kind == ColumnKind::Reference;
    });
}

// The references that named nothing when the table was loaded: the loader leaves their cells
// empty. (So it does for one that found a record with an empty key, which that record's own
// table leaves out.) The keys the file holds are read again from the file, field by field as
// the table's reader reads them, for the records that have such a cell.
void findDangling(const TStringGrid& grid, int records, TableCheck& check) {
    const TableInfo& table = *check.table;
    for (int row = 0; row < records; ++row) {
        for (int col = 0; col < table.columnCount(); ++col) {
            // The loader shows a key that names nothing as it stands: resolved anew here.
            const TableInfo* referenced = table.referencedBy(col);
            if (referenced && !keyIndexOf(*referenced).resolve(grid.Cells(col, row))) {
                check.dangling.push_back({row, 0, col, {}});
            }
        }
    }
    if (check.dangling.empty()) return;
    RecordStream in;
    if (!storesTextFields(table) || !in.open(table.file)) return;

    const std::string_view bytes = in.bytes();
    std::size_t counted = 0;  // lines are counted up to here
    int line = 1;
    auto next = check.dangling.begin();
    for (int record = 0; record < records && next != check.dangling.end(); ++record) {
        const std::size_t start = in.position();
        std::vector<AnsiString> fields;
        for (int col = 0; col < table.columnCount(); ++col) {
            if (col > 0 && atEnd(in)) break;
            fields.push_back(readField(in));
        }
        if (next->record != record) continue;
        // The record begins at its first byte that is not whitespace.
        std::size_t begin = start;
        while (begin < bytes.size() && isRecordSpace(static_cast<unsigned char>(bytes[begin]))) {
            ++begin;
        }
        line +=
            static_cast<int>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(counted),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(begin), '\n'));
        counted = begin;
        for (; next != check.dangling.end() && next->record == record; ++next) {
            next->line = line;
            if (static_cast<std::size_t>(next->column) < fields.size()) {
                next->key = fields[static_cast<std::size_t>(next->column)];
            }
        }
    }
}

TableCheck checkTable(const TableInfo& table) {
    TableCheck check;
    check.table = &table;
    TStringGrid grid(table.columnCount(), 1);
    check.load = table.loadOutcome(grid);
    const int records = check.load.records;
    for (int row = 0; row < records; ++row) {
        const RowFault fault = table.checkRow(grid, row);
        if (fault.ok()) continue;
        AnsiString field;
        if (fault.column >= 0 && fault.column < grid.ColCount()) {
            field = grid.Cells(fault.column, row);
        }
        check.leftOut.push_back({row, fault, std::move(field)});
    }
    findDuplicates(grid, records, check);
    findDangling(grid, records, check);
    for (int col = 0; col < table.columnCount(); ++col) {
        const TableInfo* referenced = table.referencedBy(col);
        if (referenced && !isReadableFile(referenced->file)) {
            check.unreadableReference = referenced->file;
            break;
        }
    }
    check.writeProblem = writeProblemOf(table.file);
    return check;
}

}  // namespace

bool TableCheck::keepsEveryRecord() const {
    const bool read =
        load.status == LoadOutcome::Status::Read || load.status == LoadOutcome::Status::Missing;
    return read && !load.stop && leftOut.empty() && !writeProblem;
}

std::vector<TableCheck> checkRegistry(std::span<const TableInfo* const> tables) {
    // The loads and rules open scopes of their own; this one makes them share its readings.
    const ReadingScope scope;
    std::vector<TableCheck> checks;
    checks.reserve(tables.size());
    for (const TableInfo* table : tables) checks.push_back(checkTable(*table));
    return checks;
}

std::optional<WriteProblem> writeProblemOf(const std::string& path) {
    // As the save does: the file a link points to is replaced, in the folder that holds it.
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return WriteProblem{WriteProblem::Kind::NotRegularFile,
                                {"stat", S_ISDIR(info.st_mode) ? EISDIR : ENODEV, target}};
        }
        // The save refuses these too: root may write anything, but the bits say what was meant.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return WriteProblem{WriteProblem::Kind::NoWriteBits, {"access", EACCES, target}};
        }
        if (::access(target.c_str(), W_OK) != 0) {
            return WriteProblem{WriteProblem::Kind::FileNotWritable, {"access", errno, target}};
        }
    }
    // The new version is written beside the file and renamed over it.
    const std::string folder = folderOf(target);
    if (::access(folder.c_str(), W_OK) != 0) {
        return WriteProblem{WriteProblem::Kind::FolderNotWritable, {"access", errno, folder}};
    }
    return std::nullopt;
}
