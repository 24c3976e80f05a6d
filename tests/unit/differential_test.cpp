// Loads, saves and finds with one reading per referenced file must give exactly what the plain
// protocols give, where every lookup reads its file from the start. Random registries with a
// fixed seed hold what the plain protocols are sensitive to: references that resolve and that
// do not, keys with blanks around or inside them, duplicate keys, blank and shifted fields,
// files cut off anywhere, a non-number in a number position and missing files.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "GridRows.h"
#include "LookupModes.h"
#include "RandomRegistry.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "storage/KeyIndex.h"
#include "storage/ReadingScope.h"
#include "storage/RowChunksTesting.h"
#include "storage/SplitReadingTesting.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

using namespace random_registry;
using registry_files::writeRows;

// What a record holds, references included, as one comparable text ("-" for none): each
// member in column order, a referenced record described in turn.
template <class Record>
std::string described(const Record* record) {
    using Table = typename TableOfRecord<Record>::type;
    if (record == nullptr) return "-";
    std::string text;
    layout_detail::forEachColumn<Table>([&](auto column) {
        if (column.value > 0) text += "|";
        const auto& value = record->*std::get<column.value>(Table::kMembers);
        using Value = layout_detail::MemberOf<Table, column.value>;
        if constexpr (std::is_same_v<Value, AnsiString>) {
            text += value.str();
        } else if constexpr (std::is_same_v<Value, std::uint32_t> || std::is_same_v<Value, bool>) {
            text += std::to_string(value);
        } else {
            text += described(value.get());
        }
    });
    return text;
}

Rows loaded(const TableInfo& table) {
    TStringGrid grid(table.columnCount(), 3);
    grid.setCells(0, 2, "stale");
    table.load(grid);
    return gridRows(grid);
}

struct SaveResult {
    bool saved;
    std::optional<std::string> bytes;
    bool operator==(const SaveResult&) const = default;
};

// Saves rows over the table's file and returns what happened; the file is put back after.
SaveResult saved(const TableInfo& table, const Rows& rows) {
    const std::optional<std::string> before = RegistryMaker::take(table.file);
    TStringGrid grid(table.columnCount(), 1);
    fillGrid(grid, table, rows);
    const Rows shown = gridRows(grid);
    SaveResult outcome{table.save(grid), RegistryMaker::take(table.file)};
    EXPECT_EQ(gridRows(grid), shown) << "a save changed the grid";
    RegistryMaker::put(table.file, before);
    return outcome;
}

// Every finder with every key that the registries use, as described records.
std::vector<std::string> foundRecords(const std::vector<std::string>& keys) {
    std::vector<std::string> found;
    for (const std::string& key : keys) {
        found.push_back(described(findCategory(key).get()));
        found.push_back(described(findFuel(key).get()));
        found.push_back(described(findModel(key).get()));
        found.push_back(described(findInspection(key).get()));
        found.push_back(described(findOwner(key).get()));
    }
    return found;
}

class OneReadingTest : public WorkDirTest {};

}  // namespace

TEST_F(OneReadingTest, RandomRegistriesLoadSaveAndFindAsThePlainProtocolsDo) {
    constexpr std::uint32_t kRegistries = 100;
    std::vector<std::string> keys{"", " ", "nobody", "-1", "x7", " 7 ", "007"};
    for (const auto* pool : {&kCategoryIds, &kFuelNames, &kModelNames, &kNumbers}) {
        for (const std::string& key : *pool) {
            keys.push_back(key);
            keys.push_back(" " + key);
        }
    }

    for (std::uint32_t seed = 1; seed <= kRegistries; ++seed) {
        SCOPED_TRACE("registry seed " + std::to_string(seed));
        RegistryMaker maker(seed);
        maker.writeRegistry();
        for (const TableInfo* info : kTableInfos) {
            const TableInfo& table = *info;
            SCOPED_TRACE(table.file);
            const Rows rows = maker.rows(table);
            const auto run = [&](LookupMode lookups) {
                const InLookupMode mode(lookups);
                return std::pair{loaded(table), saved(table, rows)};
            };
            const auto plain = run(LookupMode::ReadAtEveryLookup);
            for (LookupMode lookups : {LookupMode::ReadOncePerCall, LookupMode::RereadFromBytes}) {
                SCOPED_TRACE(nameOf(lookups));
                const auto oneReading = run(lookups);
                ASSERT_EQ(oneReading.first, plain.first) << "load";
                ASSERT_EQ(oneReading.second, plain.second) << "save";
            }
        }

        // Finders on their own read anew; inside a scope they answer from one reading.
        const std::vector<std::string> plain = foundRecords(keys);
        for (LookupMode lookups : {LookupMode::ReadOncePerCall, LookupMode::RereadFromBytes}) {
            const InLookupMode mode(lookups);
            const ReadingScope scope;
            ASSERT_EQ(foundRecords(keys), plain) << "finders";
        }
    }
}

// Files read in chunks on several threads, split where records end or on any byte: loads,
// saves and key lists as one reading from the start gives them, and so as the plain protocols.
TEST_F(OneReadingTest, RandomRegistriesReadInChunksAsFromTheirStart) {
    constexpr std::uint32_t kRegistries = 30;
    for (std::uint32_t seed = 1; seed <= kRegistries; ++seed) {
        SCOPED_TRACE("registry seed " + std::to_string(seed));
        RegistryMaker maker(seed + 2000);
        maker.writeRegistry();
        for (const TableInfo* info : kTableInfos) {
            const TableInfo& table = *info;
            SCOPED_TRACE(table.file);
            const Rows rows = maker.rows(table);
            const auto run = [&] {
                forgetKeyIndexes();
                TStringGrid grid(table.columnCount(), 1);
                const LoadOutcome outcome = table.loadOutcome(grid);
                std::vector<std::string> keys;
                if (table.keyColumn >= 0) {
                    forgetKeyIndexes();
                    const KeyList& list = keyListOf(table);
                    for (std::size_t i = 0; i < list.size(); ++i) {
                        keys.emplace_back(std::string(list.key(i)) + "|" +
                                          std::string(list.detail(i)));
                    }
                }
                const std::string stop =
                    outcome.stop ? std::to_string(outcome.stop->offset) + ":" +
                                       std::to_string(outcome.stop->line) + ":" +
                                       std::to_string(outcome.stop->bytesLeft)
                                 : "-";
                return std::tuple{gridRows(grid), outcome.records, stop, keys,
                                  saved(table, rows)};
            };
            const auto plain = [&] {
                const InLookupMode mode(LookupMode::ReadAtEveryLookup);
                return std::pair{loaded(table), saved(table, rows)};
            }();
            const auto fromStart = run();
            ASSERT_EQ(std::get<0>(fromStart), plain.first) << "load";
            ASSERT_EQ(std::get<4>(fromStart), plain.second) << "save";
            for (const auto& [bytes, anywhere] : {std::pair{std::size_t{1}, false},
                                                  {std::size_t{9}, false},
                                                  {std::size_t{40}, false},
                                                  {std::size_t{2}, true},
                                                  {std::size_t{17}, true}}) {
                SCOPED_TRACE("chunks of " + std::to_string(bytes) + (anywhere ? ", anywhere" : ""));
                const SmallChunks small(bytes, anywhere);
                ASSERT_EQ(run(), fromStart);
            }
        }
    }
}

// Grids saved and judged in row chunks on several threads: the same bytes, the same rows left
// out with the same faults, as one pass over the rows gives.
TEST_F(OneReadingTest, RandomRegistriesSavedAndJudgedInRowChunksAsInOnePass) {
    constexpr std::uint32_t kRegistries = 30;
    for (std::uint32_t seed = 1; seed <= kRegistries; ++seed) {
        SCOPED_TRACE("registry seed " + std::to_string(seed));
        RegistryMaker maker(seed + 3000);
        maker.writeRegistry();
        for (const TableInfo* info : kTableInfos) {
            const TableInfo& table = *info;
            SCOPED_TRACE(table.file);
            TStringGrid grid(table.columnCount(), 1);
            fillGrid(grid, table, maker.rows(table));
            const auto run = [&] {
                const std::optional<std::string> before = RegistryMaker::take(table.file);
                const SaveOutcome outcome = table.saveOutcome(grid, {});
                std::string leftOut;
                for (const LeftOutRow& row : outcome.leftOut) {
                    leftOut += std::to_string(row.row) + ":" +
                               std::to_string(static_cast<int>(row.fault.fault)) + ":" +
                               std::to_string(row.fault.column) + " ";
                }
                std::string judged;
                RegistryMaker::put(table.file, before);
                forgetKeyIndexes();
                for (const LeftOutRow& row : table.faultyRows(grid)) {
                    judged += std::to_string(row.row) + ":" +
                              std::to_string(static_cast<int>(row.fault.fault)) + ":" +
                              std::to_string(row.fault.column) + " ";
                }
                const std::string bytes = outcome.bytes ? *outcome.bytes : "-";
                return std::tuple{static_cast<int>(outcome.status), bytes, leftOut,
                                  outcome.rowsWritten, judged};
            };
            const auto onePass = run();
            if (std::get<0>(onePass) == static_cast<int>(SaveOutcome::Status::Written)) {
                ASSERT_EQ(std::get<4>(onePass), std::get<2>(onePass)) << "judged as saved";
            }
            for (const int rows : {1, 2, 7}) {
                SCOPED_TRACE("chunks of " + std::to_string(rows) + " rows");
                const SmallRowChunks small(rows);
                ASSERT_EQ(run(), onePass);
            }
        }
    }
}

TEST_F(OneReadingTest, NothingOutlivesALoadASaveOrAScope) {
    writeRows<CategoryTable>({{"B", "bus"}});
    writeRows<FuelTable>({{"Diesel", "1"}});
    writeRows<ModelTable>({{"M1", "a", "b", "B", "Diesel"}});
    TStringGrid grid = gridFor<ModelTable>();
    loadModels(grid);
    EXPECT_EQ(grid.Cells(ModelTable::CategoryId, 0).str(), "B");

    // Another program changes a referenced file between two loads: the next load sees it.
    writeRows<CategoryTable>({{"C", "car"}});
    loadModels(grid);
    EXPECT_EQ(grid.Cells(ModelTable::CategoryId, 0).str(), "B");

    // A save after the change resolves against the file as it is now.
    fillGrid<ModelTable>(grid, {{"M2", "a", "b", "C", "Diesel"}});
    ASSERT_TRUE(saveModels(grid));
    EXPECT_EQ(readFile("models.txt"),
              "M2" + kBreak + "a" + kBreak + "b" + kBreak + "C" + kBreak + "Diesel" + kBreak);

    // A finder on its own reads its file at every call, and a scope's reading ends with it.
    {
        const ReadingScope scope;
        EXPECT_NE(findCategory("C"), nullptr);
        writeRows<CategoryTable>({{"D", "van"}});
        EXPECT_NE(findCategory("C"), nullptr) << "one reading per scope";
    }
    EXPECT_EQ(findCategory("C"), nullptr);
    EXPECT_NE(findCategory(" D "), nullptr);
}

// The window judges an edited row through the key indexes kept since the last load or save;
// while the files stay as they are, that must be the fault the plain save leaves the row out
// for, as must the rule applied in a reading scope; and an index must resolve a key exactly
// when the table's finder finds a record.
TEST_F(OneReadingTest, KeptKeyIndexesJudgeRowsAndResolveKeysAsThePlainProtocolsDo) {
    constexpr std::uint32_t kRegistries = 100;
    const std::vector<std::string> keys{
        "",    " ",      "nobody", "-1",    "x7",         " 7 ",          "007",     "B",
        " B ", "C1",     "D E",    "M1",    " M1",        "Volga 21",     "2",       "+2",
        "0",   "Diesel", "diesel", "A 92 ", "4294967295", "\xCC\xE0\xE7", "\xC0\xC1"};
    for (std::uint32_t seed = 1; seed <= kRegistries; ++seed) {
        SCOPED_TRACE("registry seed " + std::to_string(seed));
        RegistryMaker maker(seed + 1000);
        maker.writeRegistry();
        for (const TableInfo* info : kTableInfos) {
            const TableInfo& table = *info;
            SCOPED_TRACE(table.file);
            TStringGrid grid(table.columnCount(), 1);
            fillGrid(grid, table, maker.rows(table));
            const std::optional<std::string> before = RegistryMaker::take(table.file);
            SaveOutcome plain;
            {
                const PlainLookups lookups;
                plain = table.saveOutcome(grid, {});
            }
            RegistryMaker::put(table.file, before);
            // No row could resolve; the window says so by the row's own faults.
            if (plain.status == SaveOutcome::Status::ReferenceUnreadable) continue;
            // The files were all written just now: a stat could not tell them from the last
            // registry's.
            forgetKeyIndexes();
            std::vector<RowFault> expected(static_cast<std::size_t>(grid.RowCount()));
            for (const auto& [row, fault] : plain.leftOut) {
                expected[static_cast<std::size_t>(row)] = fault;
            }
            const ReadingScope scope;  // the rule as a save in a scope applies it, too
            for (int row = 0; row < grid.RowCount(); ++row) {
                const RowFault want = expected[static_cast<std::size_t>(row)];
                for (const RowFault judged :
                     {judgeRow(table, grid, row), table.checkRow(grid, row)}) {
                    EXPECT_EQ(judged.fault, want.fault) << row;
                    EXPECT_EQ(judged.column, want.column) << row;
                }
            }
        }
        for (const std::string& key : keys) {
            SCOPED_TRACE("key \"" + key + "\"");
            EXPECT_EQ(keyIndexOf(*tableInfoOf<CategoryTable>()).resolves(key),
                      findCategory(key) != nullptr);
            EXPECT_EQ(keyIndexOf(*tableInfoOf<FuelTable>()).resolves(key),
                      findFuel(key) != nullptr);
            EXPECT_EQ(keyIndexOf(*tableInfoOf<ModelTable>()).resolves(key),
                      findModel(key) != nullptr);
            EXPECT_EQ(keyIndexOf(*tableInfoOf<InspectionTable>()).resolves(key),
                      findInspection(key) != nullptr);
            EXPECT_EQ(keyIndexOf(*tableInfoOf<OwnerTable>()).resolves(key),
                      findOwner(key) != nullptr);
        }
    }
}
