// Saves that write only the rows that changed: they leave the database holding what a save of
// the whole table leaves, through edits, added rows, rows left out and rows cut off the grid's
// end, whatever order the server stores the rows in, and give the bytes a dump reads back; every kept version reads back as its
// save wrote it, however each was kept; a save whose caller's transaction rolls back leaves
// nothing for the next save to compare with.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "RandomRegistry.h"
#include "tables/owners.h"

namespace {

namespace fs = std::filesystem;

const TableInfo& owners() { return *tableInfoOf<OwnerTable>(); }

std::int64_t countOf(Connection& db, const std::string& sql) {
    Result result = db.exec(sql);
    EXPECT_TRUE(result.ok()) << result.error().message;
    return result.ok() ? std::stoll(std::string(result.value(0, 0))) : -1;
}

// The rows of version as registry_version_rows gives them, each "position cells...".
std::vector<std::string> versionRows(Connection& db, const TableInfo& table, std::int64_t version,
                                     std::string* error = nullptr) {
    Result result = db.exec(
        "SELECT kept_position || ' ' || array_to_string(kept_cells, '|', '')"
        " FROM registry_version_rows($1, $2::text[], $3::bigint)",
        {tableKey(table), columnNameArray(table), std::to_string(version)});
    if (!result.ok()) {
        if (error) *error = result.error().message;
        return {};
    }
    std::vector<std::string> rows;
    for (int row = 0; row < result.rows(); ++row) rows.emplace_back(result.value(row, 0));
    return rows;
}

// The table's rows as they stand, as versionRows gives a version's.
std::vector<std::string> rowsNow(Connection& db, const TableInfo& table) {
    std::string cells;
    for (const ColumnSpec& column : table.columns) {
        cells += (cells.empty() ? "" : ", ") + sqlColumn(column);
    }
    Result result = db.exec("SELECT position || ' ' || array_to_string(ARRAY[" + cells +
                            "], '|', '') FROM " + sqlTable(table) + " ORDER BY position");
    EXPECT_TRUE(result.ok()) << result.error().message;
    std::vector<std::string> rows;
    for (int row = 0; row < result.rows(); ++row) rows.emplace_back(result.value(row, 0));
    return rows;
}

bool sameLeftOut(const SaveOutcome& a, const SaveOutcome& b) {
    if (a.leftOut.size() != b.leftOut.size()) return false;
    for (std::size_t i = 0; i < a.leftOut.size(); ++i) {
        if (a.leftOut[i].row != b.leftOut[i].row ||
            a.leftOut[i].fault.fault != b.leftOut[i].fault.fault ||
            a.leftOut[i].fault.column != b.leftOut[i].fault.column) {
            return false;
        }
    }
    return true;
}

Rows namedOwners(int count, const std::string& prefix) {
    Rows rows;
    for (int k = 0; k < count; ++k) {
        rows.push_back({std::to_string(k + 1), prefix + std::to_string(k), "", "", "1"});
    }
    rows.emplace_back(owners().columnCount(), "");
    return rows;
}

}  // namespace

class ChangesTest : public DatabaseTest {};

TEST_F(ChangesTest, SavesOfChangedRowsLeaveWhatSavesOfTheWholeTableLeave) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("registry seed " + std::to_string(seed));
        if (seed > 1) newDatabase();
        fs::remove_all("folder");
        fs::create_directories("folder");
        random_registry::RegistryMaker maker(seed);
        {
            InFolder in("folder");
            maker.writeRegistry();
        }
        // Twin databases from one folder: this test's connection saves changes, the other is
        // written whole by a connection opened afresh for every save.
        const std::string twin = PgServer::instance()->freshDatabase();
        {
            auto whole = connect(twin);
            ASSERT_FALSE(initDatabase(*whole));
            ASSERT_TRUE(importFolder(*whole, "folder").ok());
        }
        ASSERT_TRUE(importFolder(*db_, "folder").ok());

        const TableInfo& table = *registryTables()[seed % registryTables().size()];
        SCOPED_TRACE(table.file);
        // Rows enough that a few changes are a small share of them.
        Rows rows;
        while (rows.size() < 200) {
            Rows more = maker.rows(table);
            rows.insert(rows.end(), more.begin(), more.end() - 1);
        }
        rows.emplace_back(table.columnCount(), "");
        TStringGrid grid(table.columnCount(), 1);
        fillGrid(grid, table, rows);
        int changesKept = 0;
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            if (round > 0) {
                // A few cells edited (a cell may now break the rule, or mend a row), now and
                // then rows added before the input row or cut off the end.
                const int last = grid.RowCount() - 1;
                for (int edit = 0; edit < 1 + round % 3; ++edit) {
                    const int row = static_cast<int>((seed * 31 + round * 17 + edit * 7) %
                                                     static_cast<unsigned>(last));
                    const int col = (round + edit) % table.columnCount();
                    grid.setCells(col, row, maker.cell(table, col));
                }
                if (round % 3 == 1) {
                    grid.setRowCount(last + 3);
                    for (int row = last; row < last + 2; ++row) {
                        for (int col = 0; col < table.columnCount(); ++col) {
                            grid.setCells(col, row, maker.cell(table, col));
                        }
                    }
                    for (int col = 0; col < table.columnCount(); ++col) {
                        grid.setCells(col, last + 2, "");
                    }
                } else if (round % 3 == 2) {
                    grid.setRowCount(last - 1);
                    for (int col = 0; col < table.columnCount(); ++col) {
                        grid.setCells(col, last - 2, "");
                    }
                }
                // Room a vacuum frees is where the server stores the next rows.
                if (round == 4) {
                    ASSERT_TRUE(db_->exec("VACUUM " + sqlTable(table)).ok());
                }
            }
            const DatabaseSave changes = databaseTableOf(table).save(*db_, grid, std::nullopt);
            auto whole = connect(twin);
            const DatabaseSave written = databaseTableOf(table).save(*whole, grid, std::nullopt);
            if (written.outcome.status == SaveOutcome::Status::ReferenceUnreadable) {
                EXPECT_EQ(changes.outcome.status, written.outcome.status);
                break;
            }
            ASSERT_TRUE(written.outcome.ok()) << written.outcome.serverMessage;
            ASSERT_TRUE(changes.outcome.ok()) << changes.outcome.serverMessage;
            EXPECT_EQ(changes.outcome.rowsWritten, written.outcome.rowsWritten);
            EXPECT_TRUE(sameLeftOut(changes.outcome, written.outcome));
            // The bytes each save gives are the rows as a dump reads them back.
            std::string dumped;
            ASSERT_FALSE(databaseTableOf(table).dump(*connect(target_), dumped));
            ASSERT_NE(changes.outcome.bytes, nullptr);
            ASSERT_NE(written.outcome.bytes, nullptr);
            EXPECT_EQ(*changes.outcome.bytes, dumped);
            EXPECT_EQ(*written.outcome.bytes, dumped);
            // The loads see the same rows, and the exports are the same files.
            ASSERT_EQ(loadedFromDatabase(*connect(target_), table),
                      loadedFromDatabase(*whole, table));
            fs::remove_all("changes");
            fs::remove_all("whole");
            // On a connection of its own: a load on this one would leave the rows it read to
            // compare with, not the grid's.
            exportTo(*connect(target_), "changes");
            exportTo(*whole, "whole");
            ASSERT_EQ(filesOf("changes"), filesOf("whole"));
            changesKept = static_cast<int>(
                countOf(*db_, "SELECT count(*) FROM registry_changes WHERE name = '" +
                                  tableKey(table) + "'"));
        }
        // The rounds after the first saved their changes alone (up to the ten kept).
        EXPECT_GE(changesKept, 5);
    }
}

TEST_F(ChangesTest, EveryKeptVersionReadsBackAsItsSaveWroteItWhicheverWayItWasKept) {
    TStringGrid grid(owners().columnCount(), 1);
    std::map<std::int64_t, std::vector<std::string>> saved;
    for (int save = 1; save <= 14; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        if (save % 5 == 1) {
            // Every row new: written whole.
            fillGrid(grid, owners(), namedOwners(100 + save, "Owner" + std::to_string(save) + "."));
        } else {
            // A few rows: one renamed, one left out (no number), one added.
            const int last = grid.RowCount() - 1;
            grid.setCells(OwnerTable::Name, save * 7 % last, "Renamed " + std::to_string(save));
            grid.setCells(OwnerTable::Number, save * 13 % last, "");
            grid.setRowCount(last + 2);
            for (int col = 0; col < owners().columnCount(); ++col) {
                grid.setCells(col, last, col == OwnerTable::Number ? std::to_string(500 + save)
                                         : col == OwnerTable::Name ? "Added"
                                         : col == OwnerTable::IsPerson ? "1"
                                                                             : "");
                grid.setCells(col, last + 1, "");
            }
        }
        const DatabaseSave written = databaseTableOf(owners()).save(*db_, grid, std::nullopt);
        ASSERT_TRUE(written.outcome.ok()) << written.outcome.serverMessage;
        saved[written.version] = rowsNow(*db_, owners());
        // The grid as a load gives it back, for the next save's edits.
        ASSERT_EQ(databaseTableOf(owners()).load(*db_, grid).outcome.status,
                  LoadOutcome::Status::Read);
    }
    const std::int64_t newest = saved.rbegin()->first;
    ASSERT_EQ(newest, 14);
    for (std::int64_t version = newest - kKeptVersions; version <= newest; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        std::string error;
        EXPECT_EQ(versionRows(*db_, owners(), version, &error), saved.at(version)) << error;
    }
    // Versions kept whole are the saves that wrote every row; the others hold their changes.
    EXPECT_EQ(countOf(*db_, "SELECT count(*) FROM registry_changes WHERE name = 'owners'"),
              kKeptVersions - 2);
    std::string error;
    EXPECT_TRUE(versionRows(*db_, owners(), newest - kKeptVersions - 1, &error).empty());
    EXPECT_NE(error.find("is not kept"), std::string::npos) << error;
}

TEST_F(ChangesTest, SaveRolledBackWithItsCallersTransactionLeavesNothingToCompareWith) {
    TStringGrid grid(owners().columnCount(), 1);
    fillGrid(grid, owners(), namedOwners(40, "First"));
    ASSERT_TRUE(databaseTableOf(owners()).save(*db_, grid, std::nullopt).outcome.ok());
    // A save of one change inside a transaction of the caller's, which then rolls back.
    grid.setCells(OwnerTable::Name, 3, "Rolled back");
    {
        Transaction outer(*db_);
        ASSERT_TRUE(databaseTableOf(owners()).save(*db_, grid, std::nullopt).outcome.ok());
    }
    // Another clerk saves the version that rolled-back save would have made.
    auto other = connect(target_);
    TStringGrid theirs(owners().columnCount(), 1);
    fillGrid(theirs, owners(), namedOwners(40, "Theirs"));
    const DatabaseSave overwritten = databaseTableOf(owners()).save(*other, theirs, std::nullopt);
    ASSERT_TRUE(overwritten.outcome.ok());
    ASSERT_EQ(overwritten.version, 2);
    // A save over it writes this grid, every row: not a change against the rolled-back rows.
    grid.setCells(OwnerTable::Name, 5, "Mine");
    ASSERT_TRUE(databaseTableOf(owners()).save(*db_, grid, std::nullopt).outcome.ok());
    const Rows loaded = loadedFromDatabase(*other, owners());
    ASSERT_EQ(loaded.size(), 41u);
    EXPECT_EQ(loaded[3][OwnerTable::Name], "Rolled back");
    EXPECT_EQ(loaded[5][OwnerTable::Name], "Mine");
    EXPECT_EQ(loaded[7][OwnerTable::Name], "First7");
}
