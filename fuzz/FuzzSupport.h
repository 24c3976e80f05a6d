#pragma once

// What every fuzz target shares: a working directory of its own with the table files that
// lookups read, and the checks that hold for any input a table is fed.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/TStringGrid.h"
#include "storage/ReadingScope.h"
#include "storage/KeyIndex.h"
#include "storage/ReadingScopeTesting.h"
#include "storage/RecordStream.h"
#include "storage/SplitReadingTesting.h"
#include "storage/TableProtocol.h"
#include "storage/TableRow.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

// Stops the run with a message; libFuzzer keeps the input that got here.
#define FUZZ_CHECK(condition, message)                                                         \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: %s (%s)\n", __FILE__, __LINE__, message, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace fuzz {

struct ReferenceFile {
    std::string name;
    std::string bytes;
};

template <TableDescriptor Table>
ReferenceFile referenceFile(const std::vector<Row<Table>>& rows) {
    return {Table::kFile, fileText<Table>(rows)};
}

// Well-formed tables that the records of the fuzzed file can refer to: categories B and C,
// fuels Diesel and Gas, models M1 and M2, inspection 1024 (and 4294967295), owner 17.
inline const std::vector<ReferenceFile>& referenceFiles() {
    static const std::vector<ReferenceFile> files{
        referenceFile<CategoryTable>({{"B", "Passenger cars"}, {"C", ""}}),
        referenceFile<FuelTable>({{"Diesel", "440"}, {"Gas", "0"}}),
        referenceFile<ModelTable>(
            {{"M1", "Alpha", "Beta Motors", "B", "Diesel"}, {"M2", "Gamma", "Delta", "C", "Gas"}}),
        referenceFile<InspectionTable>(
            {{"1024", "15.03.2014", "1"}, {"4294967295", "01.01.2020", "0"}}),
        referenceFile<OwnerTable>({{"17", "Test Owner", "12 Main Street", "555 0102", "1"}}),
        referenceFile<TransportTable>({{"A123BC 77", "1024", "M1", "17"}}),
    };
    return files;
}

inline void writeFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Makes a fresh temporary directory the working directory and writes the reference tables
// into it; removed again when the run ends normally. It goes under $TMPDIR if that is set,
// else into a memory file system where there is one, since every save syncs its file.
inline void enterWorkDirectory() {
    static std::filesystem::path dir;
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
        base = tmp;
    } else if (!std::filesystem::is_directory(base, error) || ::access(base.c_str(), W_OK) != 0) {
        base = std::filesystem::temp_directory_path();
    }
    std::string pattern = (base / "registry-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr, "cannot make a working directory");
    dir = pattern;
    std::filesystem::current_path(dir);
    for (const ReferenceFile& file : referenceFiles()) writeFile(file.name, file.bytes);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
}

// Puts the reference file of this name back as it was (after a target rewrote it).
inline void restoreReference(const std::string& name) {
    for (const ReferenceFile& file : referenceFiles()) {
        if (name == file.name) writeFile(file.name, file.bytes);
    }
}

// A text as a save and a load give it back: trimmed at the ends, inner whitespace runs one
// blank.
inline std::string normalized(const AnsiString& text) {
    const AnsiString trimmed = Trim(text);
    std::string out;
    bool inSpace = false;
    for (const char c : trimmed.str()) {
        if (isRecordSpace(static_cast<unsigned char>(c))) {
            inSpace = true;
            continue;
        }
        if (inSpace) out += ' ';
        inSpace = false;
        out += c;
    }
    return out;
}

inline std::vector<std::string> rowOf(const TStringGrid& grid, int row, int columns) {
    std::vector<std::string> cells;
    for (int col = 0; col < columns; ++col) cells.push_back(grid.Cells(col, row).str());
    return cells;
}

inline std::vector<std::vector<std::string>> rowsOf(const TStringGrid& grid) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < grid.RowCount(); ++row)
        rows.push_back(rowOf(grid, row, grid.ColCount()));
    return rows;
}

// What a load of the table's file gives, and the keys of the file as its key list holds them.
template <TableDescriptor Ops>
std::vector<std::vector<std::string>> readingOf(LoadOutcome& outcome) {
    TStringGrid grid(columnCount<Ops>(), 1);
    forgetKeyIndexes();
    outcome = loadTableOutcome<Ops>(grid);
    std::vector<std::vector<std::string>> rows = rowsOf(grid);
    if constexpr (KeyedTableDescriptor<Ops>) {
        forgetKeyIndexes();
        const KeyList& keys = keyListOf(*tableInfoOf<Ops>());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            rows.push_back({std::string(keys.key(i)), std::string(keys.detail(i))});
        }
    }
    return rows;
}

// The table's file, read in chunks on several threads (split where records end, or on any
// byte, as the input's ends choose), gives what reading it from its start gives.
template <TableDescriptor Ops>
void checkSplitReading(const std::uint8_t* data, std::size_t size) {
    LoadOutcome whole;
    const auto sequential = readingOf<Ops>(whole);
    const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 24;
    const SmallChunks small(chunk, size > 0 && (data[size - 1] & 1) != 0);
    LoadOutcome split;
    FUZZ_CHECK(readingOf<Ops>(split) == sequential, "a split reading gave other rows or keys");
    FUZZ_CHECK(split.records == whole.records, "a split reading counted other records");
    FUZZ_CHECK(split.stop.has_value() == whole.stop.has_value() &&
                   (!split.stop || (split.stop->offset == whole.stop->offset &&
                                    split.stop->line == whole.stop->line &&
                                    split.stop->bytesLeft == whole.stop->bytesLeft)),
               "a split reading ended elsewhere");
}

// The checks for one table, given by its descriptor:
// - reading the input record by record never fails, and every record that passes the
//   validity rule formats to a text that reads back to a record with the same text;
// - loading the input as the table file, saving that grid and loading again gives the rows
//   of the first load that pass the rule, normalized, and a second save writes the same
//   bytes as the first;
// - the finder, where the table has one, runs over the input with a key taken from it;
// - reading the input in chunks gives what reading it from its start gives.
template <TableDescriptor Ops>
void checkTable(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    {
        PlainLookups plain;  // lookups as a single finder call makes them
        RecordStream in(bytes);
        forEachRecord<Ops>(in, [](std::unique_ptr<typename Ops::Record> record, std::size_t) {
            if (!checkRecord<Ops>(*record).ok()) return true;
            const std::string text = formatRecord<Ops>(*record).str();
            RecordStream back(text);
            std::unique_ptr<typename Ops::Record> again = readRecord<Ops>(back);
            FUZZ_CHECK(again != nullptr, "a formatted record does not read back");
            FUZZ_CHECK(formatRecord<Ops>(*again).str() == text, "a record changed on its way back");
            FUZZ_CHECK(checkRecord<Ops>(*again).ok(), "a valid record read back invalid");
            return true;
        });
    }

    writeFile(Ops::kFile, bytes);
    constexpr int columns = columnCount<Ops>();
    checkSplitReading<Ops>(data, size);
    TStringGrid loaded(columns, 1);
    loadTable<Ops>(loaded);
    FUZZ_CHECK(loaded.RowCount() >= 1, "a load left no row");
    const int inputRow = loaded.RowCount() - 1;
    for (int col = 0; col < columns; ++col) {
        FUZZ_CHECK(loaded.Cells(col, inputRow).IsEmpty(), "the input row is not empty");
    }

    std::vector<std::vector<std::string>> kept;
    for (int row = 0; row < inputRow; ++row) {
        const typename Ops::Record record(loaded, row);
        if (!checkRecord<Ops>(record).ok()) continue;
        std::vector<std::string> cells;
        for (int col = 0; col < columns; ++col) {
            cells.push_back(normalized(loaded.Cells(col, row)));
        }
        kept.push_back(cells);
    }
    FUZZ_CHECK(saveTable<Ops>(loaded), "the save failed");
    const std::string firstSave = [] {
        std::ifstream in(Ops::kFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();

    TStringGrid reloaded(columns, 1);
    loadTable<Ops>(reloaded);
    FUZZ_CHECK(reloaded.RowCount() == static_cast<int>(kept.size()) + 1,
               "the saved rows did not all come back");
    for (int row = 0; row < static_cast<int>(kept.size()); ++row) {
        FUZZ_CHECK(rowOf(reloaded, row, columns) == kept[static_cast<std::size_t>(row)],
                   "a saved row came back changed");
    }
    FUZZ_CHECK(saveTable<Ops>(reloaded), "the second save failed");
    {
        std::ifstream in(Ops::kFile, std::ios::binary);
        const std::string secondSave((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
        FUZZ_CHECK(secondSave == firstSave, "the second save wrote other bytes");
    }

    // A key from the input: its first line, as a user might type it.
    if constexpr (KeyedTableDescriptor<Ops>) {
        const std::string key = bytes.substr(0, bytes.find('\n'));
        PlainLookups plain;
        writeFile(Ops::kFile, bytes);
        (void)findRecord<Ops>(AnsiString(key));
    }
    restoreReference(Ops::kFile);
}

}  // namespace fuzz

// The entry points of the fuzz target of one table, given its descriptor.
#define REGISTRY_TABLE_FUZZ_TARGET(Ops)                                                 \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                \
        fuzz::enterWorkDirectory();                                                     \
        return 0;                                                                       \
    }                                                                                   \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        fuzz::checkTable<Ops>(data, size);                                              \
        return 0;                                                                       \
    }
