// A registry in PostgreSQL against a real server: through the database and back gives the
// files a folder's saves write; loads and saves follow the folder's rules; rights, the change
// check, the kept versions and two clerks saving at once.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DatabaseFixture.h"
#include "RandomRegistry.h"
#include "storage/RowMerge.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

namespace fs = std::filesystem;

const TableInfo& owners() { return *tableInfoOf<OwnerTable>(); }

// copy_file throws when the target is already there, so the folder must not hold these tables yet.
void copySamplesTo(const fs::path& folder) {
    fs::create_directories(folder);
    for (const TableInfo* table : registryTables()) {
        fs::copy_file(fs::path(REGISTRY_SAMPLES_DIR) / table->file, folder / table->file);
    }
}

// The rows come as a copy, so the caller's list stays as it was for later comparisons, whatever
// fillGrid does with its argument.
void fillGridOf(TStringGrid& grid, const TableInfo& table, Rows rows) {
    fillGrid(grid, table, rows);
}

// Goes by index, so the same faults listed in another order count as different.
bool sameLeftOut(const SaveOutcome& a, const SaveOutcome& b) {
    if (a.leftOut.size() != b.leftOut.size()) return false;
    for (std::size_t i = 0; i < a.leftOut.size(); ++i) {
        if (a.leftOut[i].row != b.leftOut[i].row || a.leftOut[i].fault.fault != b.leftOut[i].fault.fault ||
            a.leftOut[i].fault.column != b.leftOut[i].fault.column) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST_F(DatabaseTest, SamplesThroughTheDatabaseGiveTheFilesSavesOfTheFolderWrite) {
    // Two copies, because the saves below rewrite the files of baseline while folder has to stay
    // as it was imported.
    copySamplesTo("folder");
    copySamplesTo("baseline");
    const ImportOutcome imported = importFolder(*db_, "folder");
    ASSERT_TRUE(imported.ok()) << imported.refusal;
    {
        InFolder in("folder");
        // loadedFromFolder is given no path: it reads the folder InFolder has made current, so the
        // comparison has to stay inside this block.
        for (const TableInfo* table : registryTables()) {
            EXPECT_EQ(loadedFromDatabase(*db_, *table), loadedFromFolder(*table)) << table->file;
        }
    }
    {
        InFolder in("baseline");
        loadAndSaveEveryTable();
    }
    exportTo(*db_, "out");
    EXPECT_EQ(filesOf("out"), filesOf("baseline"));
}

TEST_F(DatabaseTest, RandomRegistriesThroughTheDatabaseGiveTheFilesSavesOfTheFolderWrite) {
    constexpr std::uint32_t kRegistries = 40;
    // The seed decides the registry's contents and, by its remainder, which table is saved further
    // down, so seeds that follow one another go through the tables in turn.
    for (std::uint32_t seed = 1; seed <= kRegistries; ++seed) {
        SCOPED_TRACE("registry seed " + std::to_string(seed));
        // Seed 1 uses the database the fixture made. Later seeds need a new one, since
        // importFolder refuses a database that holds rows.
        if (seed > 1) newDatabase();
        // The folders of the seed before are cleared away, as their files would mix with the new
        // ones. remove_all accepts a folder that is not there, as at seed 1.
        for (const char* folder : {"folder", "baseline", "out"}) fs::remove_all(folder);
        fs::create_directories("folder");
        random_registry::RegistryMaker maker(seed);
        {
            InFolder in("folder");
            maker.writeRegistry();
        }
        // Copied before any save, so that both sides start from the same files.
        fs::copy("folder", "baseline");
        const ImportOutcome imported = importFolder(*db_, "folder");
        ASSERT_TRUE(imported.ok()) << imported.refusal;
        {
            InFolder in("folder");
            for (const TableInfo* table : registryTables()) {
                ASSERT_EQ(loadedFromDatabase(*db_, *table), loadedFromFolder(*table))
                    << table->file;
            }
        }
        // One table saved from random grid rows, in the folder and in the database alike.
        const TableInfo& table = *registryTables()[seed % registryTables().size()];
        SCOPED_TRACE(table.file);
        TStringGrid grid(table.columnCount(), 1);
        // One grid serves both saves, so a difference between them can only come from where they
        // save to.
        fillGridOf(grid, table, maker.rows(table));
        SaveOutcome inFolder;
        {
            InFolder in("baseline");
            inFolder = table.saveOutcome(grid, ReplaceOptions{});
        }
        // When the folder's save could not read a table it refers to, the database save is left
        // out as well, and the registries are still compared as a whole below.
        if (inFolder.status != SaveOutcome::Status::ReferenceUnreadable) {
            ASSERT_TRUE(inFolder.ok());
            // Without an expected version the save skips the change check, as the folder's save
            // does with default options here.
            const DatabaseSave inDatabase = databaseTableOf(table).save(*db_, grid, std::nullopt);
            ASSERT_TRUE(inDatabase.outcome.ok()) << inDatabase.outcome.serverMessage;
            EXPECT_EQ(inDatabase.outcome.rowsWritten, inFolder.rowsWritten);
            EXPECT_TRUE(sameLeftOut(inDatabase.outcome, inFolder));
        }
        {
            InFolder in("baseline");
            // The tables that were not saved above are still as the maker wrote them. A load and
            // save of each brings them to the form the export writes.
            loadAndSaveEveryTable();
        }
        exportTo(*db_, "out");
        // Stops at the first seed that differs; the two traces name the seed and the table.
        ASSERT_EQ(filesOf("out"), filesOf("baseline"));
    }
}

TEST_F(DatabaseTest, TextThatLooksLikeSqlIsStoredAndReadBackAsText) {
    // A quote that would end an SQL literal, backslashes that COPY's text form reads as escapes,
    // and a tab that would separate two of its fields.
    const std::vector<std::string> names{"'); DROP TABLE owners; --", "\\\"; SELECT 1; \\",
                                         "Tab\there"};
    TStringGrid grid(owners().columnCount(), 1);
    Rows rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The doubled backslash is C++ spelling: the cell holds the seven characters E'\x00', not
        // a zero byte.
        rows.push_back({std::to_string(i + 1), names[i], "$1", "E'\\x00'", "1"});
    }
    fillGridOf(grid, owners(), rows);
    const DatabaseSave saved = databaseTableOf(owners()).save(*db_, grid, std::nullopt);
    ASSERT_TRUE(saved.outcome.ok()) << saved.outcome.serverMessage;
    const Rows loaded = loadedFromDatabase(*db_, owners());
    // One more than was saved, for the input row a load ends with.
    ASSERT_EQ(loaded.size(), names.size() + 1);
    EXPECT_EQ(loaded[0][OwnerTable::Name], names[0]);
    EXPECT_EQ(loaded[1][OwnerTable::Name], names[1]);
    EXPECT_EQ(loaded[2][OwnerTable::Name], "Tab here");  // as the file would read it back
    EXPECT_EQ(loaded[0][OwnerTable::Address], "$1");
    EXPECT_EQ(loaded[0][OwnerTable::Phone], "E'\\x00'");
    // Counts by SQL, past the loading code: the table is still there and holds the three rows
    // without an input row.
    Result tables = db_->exec("SELECT count(*) FROM owners");
    ASSERT_TRUE(tables.ok()) << tables.error().message;
    EXPECT_EQ(tables.value(0, 0), "3");
}

TEST_F(DatabaseTest, RoleThatMayOnlyReadLoadsButItsSaveIsRefusedWithTheReason) {
    copySamplesTo("folder");
    ASSERT_TRUE(importFolder(*db_, "folder").ok());
    // Must be asked before another database is made on the server, as it names the newest one.
    const std::string database = PgServer::instance()->lastDatabaseName();
    // The grant reaches only tables that exist when it runs, so it comes after the fixture and the
    // import.
    for (const std::string sql : {"CREATE ROLE clerk_reader LOGIN",
                                  "GRANT SELECT ON ALL TABLES IN SCHEMA public TO clerk_reader"}) {
        Result done = db_->exec(sql);
        // The role belongs to the server: a test run before may have made it.
        if (!done.ok()) {
            // 42710 is PostgreSQL's code for an object that already exists. A failure of another
            // kind, in either statement, fails the test.
            EXPECT_EQ(done.error().sqlState, "42710") << done.error().message;
        }
    }
    auto reader = connect(PgServer::instance()->target(database, "clerk_reader"));
    ASSERT_NE(reader, nullptr);
    std::int64_t version = 0;
    const Rows before = loadedFromDatabase(*reader, owners(), &version);
    // The input row counts as one, so more than one means there is an owner to rename.
    ASSERT_GT(before.size(), 1u);

    TStringGrid grid(owners().columnCount(), 1);
    Rows changed = before;
    changed[0][OwnerTable::Name] = "Changed";
    fillGridOf(grid, owners(), changed);
    // The version passed is the one just loaded, so the change check has nothing to object to and
    // the refusal comes from the role's rights.
    const DatabaseSave saved = databaseTableOf(owners()).save(*reader, grid, version);
    EXPECT_EQ(saved.outcome.status, SaveOutcome::Status::NotPermitted);
    EXPECT_NE(saved.outcome.serverMessage.find("permission denied"), std::string::npos)
        << saved.outcome.serverMessage;
    // Read over the owner's connection: the refused save left the table as it was.
    EXPECT_EQ(loadedFromDatabase(*db_, owners()), before);
    // Reading the whole registry out is allowed.
    exportTo(*reader, "out");
}

TEST_F(DatabaseTest, SaveOfATableAnotherConnectionSavedSinceItsLoadIsRefused) {
    copySamplesTo("folder");
    ASSERT_TRUE(importFolder(*db_, "folder").ok());
    auto other = connect(target_);
    std::int64_t mine = 0;
    std::int64_t theirs = 0;
    const Rows rows = loadedFromDatabase(*db_, owners(), &mine);
    (void)loadedFromDatabase(*other, owners(), &theirs);
    // Both connections hold the same version, so whichever saves second is out of date.
    ASSERT_EQ(mine, theirs);

    TStringGrid grid(owners().columnCount(), 1);
    fillGridOf(grid, owners(), rows);
    const DatabaseSave first = databaseTableOf(owners()).save(*other, grid, theirs);
    ASSERT_TRUE(first.outcome.ok()) << first.outcome.serverMessage;
    // A save raises the table's version by exactly one.
    EXPECT_EQ(first.version, theirs + 1);

    // mine is now one behind the table, although the rows in the grid are the same: the check goes
    // by version and not by content.
    const DatabaseSave refused = databaseTableOf(owners()).save(*db_, grid, mine);
    EXPECT_EQ(refused.outcome.status, SaveOutcome::Status::ChangedOnDisk);
    // A refused save still reports the version the database holds now.
    EXPECT_EQ(refused.version, first.version);
    // Saving over, as a clerk may choose to.
    const DatabaseSave over = databaseTableOf(owners()).save(*db_, grid, std::nullopt);
    EXPECT_TRUE(over.outcome.ok());
    // Saving over skips the check but counts as a save like any other, so the version goes up by
    // one again.
    EXPECT_EQ(over.version, first.version + 1);
}

TEST_F(DatabaseTest, TwoConnectionsSaveDifferentOwnersAndBothChangesAreThere) {
    copySamplesTo("folder");
    ASSERT_TRUE(importFolder(*db_, "folder").ok());
    auto other = connect(target_);
    // Has to come before the save: PostgreSQL sends a notification only to sessions that are
    // already listening.
    ASSERT_TRUE(other->exec(std::string("LISTEN ") + kSavedChannel).ok());
    std::int64_t mine = 0;
    std::int64_t theirs = 0;
    const Rows base = loadedFromDatabase(*db_, owners(), &mine);
    const Rows otherBase = loadedFromDatabase(*other, owners(), &theirs);
    // Two owners to change, one by each connection, and the input row.
    ASSERT_GE(base.size(), 3u);

    Rows myRows = base;
    myRows[0][OwnerTable::Name] = "First Changed";
    TStringGrid myGrid(owners().columnCount(), 1);
    fillGridOf(myGrid, owners(), myRows);
    const DatabaseSave minesSave = databaseTableOf(owners()).save(*db_, myGrid, mine);
    ASSERT_TRUE(minesSave.outcome.ok()) << minesSave.outcome.serverMessage;

    // The other connection hears of the save.
    std::vector<Notification> heard;
    // The notification may arrive a little after the save returns, so it is polled for, at most 50
    // times 20 ms, about one second.
    for (int tries = 0; tries < 50 && heard.empty(); ++tries) {
        heard = other->notifications();
        if (heard.empty()) ::usleep(20000);
    }
    ASSERT_EQ(heard.size(), 1u);
    // The payload is the table's name, a space and the new version: a save that made version 2
    // would send "owners 2".
    EXPECT_EQ(heard[0].payload, "owners " + std::to_string(minesSave.version));
    // The sender's process number lets a listener tell its own saves from those of others.
    EXPECT_EQ(heard[0].senderPid, db_->serverPid());

    Rows otherRows = otherBase;
    otherRows[1][OwnerTable::Name] = "Second Changed";
    TStringGrid otherGrid(owners().columnCount(), 1);
    fillGridOf(otherGrid, owners(), otherRows);
    const DatabaseSave refused = databaseTableOf(owners()).save(*other, otherGrid, theirs);
    ASSERT_EQ(refused.outcome.status, SaveOutcome::Status::ChangedOnDisk);

    // Merged as a window merges two saves of a folder's file, then saved on the new version.
    std::int64_t now = 0;
    const Rows current = loadedFromDatabase(*other, owners(), &now);
    // Takes off the input row, which is no record and must not be merged as one, and turns the
    // strings into the cells mergeRows works on. The rows must not be empty, as pop_back needs
    // one.
    const auto withoutInputRow = [](Rows rows) {
        rows.pop_back();
        std::vector<MergeRow> merged;
        for (const auto& row : rows) merged.emplace_back(row.begin(), row.end());
        return merged;
    };
    // Rows of the three lists are matched by the key this rule takes from the key column.
    const RowKeyRule rule{owners().keyColumn, owners().keyOf};
    // The order is the common start, the rows now in the database, then the rows wanted here.
    // Owner 0 differs from the start only in the second list and owner 1 only in the third, so
    // both changes can be taken without a conflict.
    RowMergeResult merge = mergeRows(withoutInputRow(otherBase), withoutInputRow(current),
                                     withoutInputRow(otherRows), rule);
    ASSERT_TRUE(merge.conflicts.empty());
    Rows mergedRows;
    // finish takes the merge over, so its conflicts are looked at before and merge is not used
    // again.
    for (const MergeRow& row : finish(std::move(merge))) {
        std::vector<std::string> cells;
        for (const AnsiString& cell : row) cells.push_back(cell.str());
        mergedRows.push_back(cells);
    }
    fillGridOf(otherGrid, owners(), mergedRows);
    // Saved on the version read together with current. With theirs it would be refused a second
    // time.
    const DatabaseSave merged = databaseTableOf(owners()).save(*other, otherGrid, now);
    ASSERT_TRUE(merged.outcome.ok()) << merged.outcome.serverMessage;

    const Rows after = loadedFromDatabase(*db_, owners());
    EXPECT_EQ(after[0][OwnerTable::Name], "First Changed");
    EXPECT_EQ(after[1][OwnerTable::Name], "Second Changed");
    // The merge added no row and lost none; both sizes include the input row.
    EXPECT_EQ(after.size(), base.size());
}

TEST_F(DatabaseTest, EverySaveKeepsTheVersionItReplacedTheNewestTen) {
    TStringGrid grid(owners().columnCount(), 1);
    // The versions start at 0 in a new database, so save n makes version n. Writing n as the
    // owner's number as well lets a kept row show which version it belongs to.
    for (int save = 1; save <= 13; ++save) {
        fillGridOf(grid, owners(), {{std::to_string(save), "Owner", "", "", "1"}});
        ASSERT_TRUE(databaseTableOf(owners()).save(*db_, grid, std::nullopt).outcome.ok());
    }
    // A kept version takes one row for each owner it held, hence DISTINCT for counting versions.
    // The thirteenth save keeps version 12, and the ten newest then reach down to 12 - 10 + 1 = 3.
    Result kept = db_->exec(
        "SELECT min(version), max(version), count(DISTINCT version) FROM owners_replaced");
    ASSERT_TRUE(kept.ok()) << kept.error().message;
    // Version 13 is the table now; 3 to 12 are kept (version 12 held the number 12).
    EXPECT_EQ(kept.value(0, 0), "3");
    EXPECT_EQ(kept.value(0, 1), "12");
    EXPECT_EQ(kept.value(0, 2), "10");
    Result replaced = db_->exec("SELECT number FROM owners_replaced WHERE version = 12");
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(replaced.value(0, 0), "12");
}

TEST_F(DatabaseTest, InitIsRunAgainSafelyAndAddsAColumnALaterTableHas) {
    copySamplesTo("folder");
    ASSERT_TRUE(importFolder(*db_, "folder").ok());
    // Loaded while the phone column is still there, to compare the rows with afterwards.
    const Rows before = loadedFromDatabase(*db_, owners());
    // A database made before the column was there.
    ASSERT_TRUE(db_->exec("ALTER TABLE owners DROP COLUMN phone").ok());
    // The kept versions lie in a table with the same columns, so an older database would lack the
    // column there too.
    ASSERT_TRUE(db_->exec("ALTER TABLE owners_replaced DROP COLUMN phone").ok());
    // initDatabase returns an error or nothing, so an empty result is success.
    const std::optional<ServerError> again = initDatabase(*db_);
    ASSERT_FALSE(again) << again->message;
    std::optional<ServerError> error;
    EXPECT_EQ(schemaVersionOf(*db_, error), kSchemaVersion);
    const Rows after = loadedFromDatabase(*db_, owners());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0][OwnerTable::Name], before[0][OwnerTable::Name]);
    // The column comes back but not what it held: rows from before read as an empty phone.
    EXPECT_EQ(after[0][OwnerTable::Phone], "");
}

TEST_F(DatabaseTest, ImportRefusesADatabaseThatHoldsRows) {
    copySamplesTo("folder");
    ASSERT_TRUE(importFolder(*db_, "folder").ok());
    // The folder is the same as the first time, so the refusal depends on the rows already in the
    // database and not on the files.
    const ImportOutcome again = importFolder(*db_, "folder");
    EXPECT_FALSE(again.ok());
    EXPECT_NE(again.refusal.find("not empty"), std::string::npos) << again.refusal;
}

TEST_F(DatabaseTest, ReferencesResolveThroughTheReferencedRowsInTheDatabase) {
    copySamplesTo("folder");
    ASSERT_TRUE(importFolder(*db_, "folder").ok());
    const TableInfo& transports = *tableInfoOf<TransportTable>();
    Rows rows = loadedFromDatabase(*db_, transports);
    ASSERT_GE(rows.size(), 2u);
    // Without the input row, rows.size() is the number of vehicles, which the counts below are
    // worked out from.
    rows.pop_back();
    rows[0][TransportTable::OwnerNumber] = "999999";  // names no owner
    TStringGrid grid(transports.columnCount(), 1);
    fillGridOf(grid, transports, rows);
    const DatabaseSave saved = databaseTableOf(transports).save(*db_, grid, std::nullopt);
    // A reference that names no row leaves its vehicle out but does not fail the save.
    ASSERT_TRUE(saved.outcome.ok()) << saved.outcome.serverMessage;
    // The samples hold one vehicle of an owner who is not there; it is left out too.
    ASSERT_EQ(saved.outcome.leftOut.size(), 2u);
    EXPECT_EQ(saved.outcome.leftOut[0].row, 0);
    EXPECT_EQ(saved.outcome.leftOut[0].fault.fault, Fault::Unresolved);
    EXPECT_EQ(saved.outcome.leftOut[0].fault.column, TransportTable::OwnerNumber);
    // With the samples' 7 vehicles, 5 are written; the load below then gives those 5 and the input
    // row, 6 = 7 - 1.
    EXPECT_EQ(saved.outcome.rowsWritten, static_cast<int>(rows.size()) - 2);
    EXPECT_EQ(loadedFromDatabase(*db_, transports).size(), rows.size() - 1);
}

TEST_F(DatabaseTest, KeysKeptOnAConnectionAreReadAgainOnceAnotherSavedTheirTable) {
    copySamplesTo("folder");
    ASSERT_TRUE(importFolder(*db_, "folder").ok());
    const TableInfo& transports = *tableInfoOf<TransportTable>();
    TStringGrid vehicles(transports.columnCount(), 1);
    ASSERT_EQ(databaseTableOf(transports).load(*db_, vehicles).outcome.status,
              LoadOutcome::Status::Read);
    // This save gives db_ the occasion to read the owners' keys and keep them. Without it the
    // later save would read them for the first time and show nothing about keys gone stale.
    const DatabaseSave before = databaseTableOf(transports).save(*db_, vehicles, std::nullopt);
    ASSERT_TRUE(before.outcome.ok()) << before.outcome.serverMessage;
    // Another clerk saves the owners without the owner of the first vehicle.
    auto other = connect(target_);
    Rows ownerRows = loadedFromDatabase(*other, owners());
    ownerRows.pop_back();
    const std::string owner = vehicles.Cells(TransportTable::OwnerNumber, 0).str();
    // Removes every owner with that number, since a second one left behind would still resolve the
    // reference.
    std::erase_if(ownerRows, [&](const auto& row) { return row[OwnerTable::Number] == owner; });
    TStringGrid ownerGrid(owners().columnCount(), 1);
    fillGridOf(ownerGrid, owners(), ownerRows);
    ASSERT_TRUE(databaseTableOf(owners()).save(*other, ownerGrid, std::nullopt).outcome.ok());
    // The same vehicles saved here again: the first is judged by the owners as they are now.
    const DatabaseSave after = databaseTableOf(transports).save(*db_, vehicles, std::nullopt);
    ASSERT_TRUE(after.outcome.ok()) << after.outcome.serverMessage;
    // The grid was not loaded again, so it still holds the vehicles left out before, and they are
    // left out once more. The one added is the first vehicle: no other in the samples depends on
    // the removed owner.
    ASSERT_EQ(after.outcome.leftOut.size(), before.outcome.leftOut.size() + 1);
    EXPECT_EQ(after.outcome.leftOut[0].row, 0);
    EXPECT_EQ(after.outcome.leftOut[0].fault.fault, Fault::Unresolved);
    EXPECT_EQ(after.outcome.leftOut[0].fault.column, TransportTable::OwnerNumber);
}

TEST_F(DatabaseTest, KeysAreTakenInPositionOrderWhateverOrderTheServerStoresTheRowsIn) {
    // Positions 0 and 2 share the number 1, so the order of reading decides which of them the key
    // stands for.
    TStringGrid grid(owners().columnCount(), 1);
    fillGridOf(grid, owners(),
               {{"1", "First", "", "", "1"}, {"2", "Middle", "", "", "1"}, {"1", "Second", "", "", "1"}});
    ASSERT_TRUE(databaseTableOf(owners()).save(*db_, grid, std::nullopt).outcome.ok());
    // An update in place stores the first row's new version after the others.
    ASSERT_TRUE(db_->exec("UPDATE owners SET name = name WHERE position = 0").ok());
    // ctid is a row's place in storage. This makes sure the update really moved position 0 to the
    // end; otherwise the test would pass without having tried anything.
    Result last = db_->exec("SELECT position FROM owners ORDER BY ctid DESC LIMIT 1");
    ASSERT_TRUE(last.ok());
    ASSERT_EQ(last.value(0, 0), "0");

    std::optional<ServerError> error;
    const std::unique_ptr<KeyIndex> index = database_detail::readKeyIndex<OwnerTable>(*db_, error);
    ASSERT_FALSE(error) << error->message;
    // Three rows but two numbers: a repeated key is listed once.
    ASSERT_EQ(index->keys().size(), 2u);
    // Read in storage order, the list would begin with 2, and the key 1 would carry the detail
    // "Second".
    EXPECT_EQ(index->keys().key(0), "1");
    EXPECT_EQ(index->keys().detail(0), "First");  // the first owner numbered 1 counts
    EXPECT_EQ(index->keys().key(1), "2");
}

TEST_F(DatabaseTest, RowsAreLoadedInPositionOrderWhateverOrderTheServerStoresThemIn) {
    // A few rows, and rows enough to come in several batches, the moved row in the last.
    for (const int count : {3, 5000}) {
        SCOPED_TRACE(count);
        Rows rows;
        for (int k = 0; k < count; ++k) {
            rows.push_back({std::to_string(k + 1), "Owner " + std::to_string(k), "", "", "1"});
        }
        TStringGrid grid(owners().columnCount(), 1);
        // The grid is filled before the input row is added to rows, so only real owners are saved.
        fillGridOf(grid, owners(), rows);
        // In the second round this replaces the 3 rows of the first, so the database need not be
        // made anew.
        ASSERT_TRUE(databaseTableOf(owners()).save(*db_, grid, std::nullopt).outcome.ok());
        rows.push_back({"", "", "", "", ""});  // the input row a load ends with
        EXPECT_EQ(loadedFromDatabase(*db_, owners()), rows);
        // An update in place stores the first row's new version after the others.
        ASSERT_TRUE(db_->exec("UPDATE owners SET name = name WHERE position = 0").ok());
        Result last = db_->exec("SELECT position FROM owners ORDER BY ctid DESC LIMIT 1");
        ASSERT_TRUE(last.ok());
        ASSERT_EQ(last.value(0, 0), "0");
        // The update set the name to itself, so only the storage order has changed and the same
        // rows are expected.
        EXPECT_EQ(loadedFromDatabase(*db_, owners()), rows);
    }
}

namespace {

using database_detail::KeysBeside;
using VehicleKeys = database_detail::ReferencedIndexes<TransportTable>;

// Owners enough to be read in ranges of pages on connections of their own; the numbers up to
// 20,000 come twice, and the first of each counts.
Rows manyOwners() {
    constexpr int kOwners = 120000;
    Rows rows;
    for (int k = 0; k < kOwners; ++k) {
        // k from 0 to 99,999 gives the numbers 1 to 100,000, and the rest gives 1 to 20,000 again:
        // k = 0 and k = 100,000 are both number 1. The name holds k and so tells them apart. The
        // 80 letters make the table large: over 120,000 rows they alone come to 9.6 million bytes,
        // more than 1,024 pages of 8,192 bytes.
        rows.push_back({std::to_string(k % 100000 + 1), "Owner " + std::to_string(k),
                        std::string(80, 'a') + std::to_string(k), "", "1"});
    }
    return rows;
}

// The many owners saved, the first stored after all the others.
void saveManyOwners(Connection& db) {
    const Rows rows = manyOwners();
    TStringGrid grid(owners().columnCount(), 1);
    fillGridOf(grid, owners(), rows);
    // A failed ASSERT here ends only this function; the calling test goes on.
    ASSERT_TRUE(databaseTableOf(owners()).save(db, grid, std::nullopt).outcome.ok());
    ASSERT_TRUE(db.exec("UPDATE owners SET name = name WHERE position = 0").ok());
    // Makes sure the table is as large as the reading in parts needs, so that the tests do not
    // quietly run on a small one.
    ASSERT_GE(database_detail::keyPartsOf(db, owners()).pages, 1024u);
}

// The keys the vehicles refer to read beside db, each way, are those read on db alone.
void expectKeysBesideAsAlone(Connection& db) {
    // Read on the one connection without help, these keys are the measure for both other ways.
    VehicleKeys alone;
    ASSERT_FALSE(database_detail::readReferencedIndexes<TransportTable>(db, alone, KeysBeside::No));
    const KeyList& ownerKeys = alone.indexes[TransportTable::OwnerNumber]->keys();
    // 120,000 owners less the 20,000 repeated numbers.
    ASSERT_EQ(ownerKeys.size(), 100000u);
    // Number 1 is also held by "Owner 100000", which lies before "Owner 0" in storage after the
    // update. Position decides, not storage.
    EXPECT_EQ(ownerKeys.detail(0), "Owner 0");
    for (const KeysBeside beside : {KeysBeside::Committed, KeysBeside::InSnapshot}) {
        SCOPED_TRACE(beside == KeysBeside::Committed ? "committed" : "in a snapshot");
        // Under REPEATABLE READ all queries of the transaction see one state of the database. A
        // new transaction is opened for each way of reading.
        Transaction snapshot(db, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        VehicleKeys read;
        const std::optional<ServerError> error =
            database_detail::readReferencedIndexes<TransportTable>(db, read, beside);
        ASSERT_FALSE(error) << error->message;
        for (std::size_t col = 0; col < read.indexes.size(); ++col) {
            // A column without an index has a null entry, and the same columns must have one in
            // both readings.
            ASSERT_EQ(read.indexes[col] == nullptr, alone.indexes[col] == nullptr);
            if (read.indexes[col] == nullptr) continue;
            const KeyList& keys = read.indexes[col]->keys();
            const KeyList& same = alone.indexes[col]->keys();
            ASSERT_EQ(keys.size(), same.size());
            // Compared by index, so parts joined in the wrong order fail even when the set of keys
            // is right.
            for (std::size_t k = 0; k < keys.size(); ++k) {
                ASSERT_EQ(keys.key(k), same.key(k)) << k;
                ASSERT_EQ(keys.detail(k), same.detail(k)) << k;
                ASSERT_EQ(keys.more(k), same.more(k)) << k;
            }
        }
        EXPECT_FALSE(snapshot.commit());
    }
}

}  // namespace

TEST_F(DatabaseTest, KeysOfALargeTableReadInPartsBesideAreTheKeysReadOnOneConnection) {
    saveManyOwners(*db_);
    expectKeysBesideAsAlone(*db_);
}

TEST_F(DatabaseTest, RowsOfALargeTableReadInRangesOfPagesComeInPositionOrder) {
    saveManyOwners(*db_);
    // At least two ranges, or the load would not have to put parts together at all.
    ASSERT_GE(database_detail::pagePartsOf(*db_, owners(), 4).count, 2u);
    Rows rows = manyOwners();
    rows.push_back({"", "", "", "", ""});  // the input row a load ends with
    // The first row stored last, in the last range: put back in order.
    EXPECT_EQ(loadedFromDatabase(*db_, owners()), rows);
    // Saved again, every range holds its rows in order.
    TStringGrid grid(owners().columnCount(), 1);
    // The grid keeps the input row this load ends with. The save must not store it, or the last
    // comparison would find a row too many.
    ASSERT_EQ(databaseTableOf(owners()).load(*db_, grid).outcome.status, LoadOutcome::Status::Read);
    ASSERT_TRUE(databaseTableOf(owners()).save(*db_, grid, std::nullopt).outcome.ok());
    EXPECT_EQ(loadedFromDatabase(*db_, owners()), rows);
}

TEST_F(DatabaseTest, KeysAreReadOnTheOneConnectionWhereNoOtherIsAllowed) {
    // Saved over db_, because the role made below may only read.
    saveManyOwners(*db_);
    const std::string database = PgServer::instance()->lastDatabaseName();
    // With CONNECTION LIMIT 1 the server refuses the role a second session while the first is
    // open.
    for (const std::string sql : {"CREATE ROLE clerk_single LOGIN CONNECTION LIMIT 1",
                                  "GRANT SELECT ON ALL TABLES IN SCHEMA public TO clerk_single"}) {
        Result done = db_->exec(sql);
        // The role belongs to the server: a test run before may have made it.
        if (!done.ok()) {
            EXPECT_EQ(done.error().sqlState, "42710") << done.error().message;
        }
    }
    auto single = connect(PgServer::instance()->target(database, "clerk_single"));
    ASSERT_NE(single, nullptr);
    std::string refused;
    // Shows that the limit is in force before the keys are read under it.
    EXPECT_EQ(single->another(refused), nullptr);
    expectKeysBesideAsAlone(*single);
    // Its rows' ranges too, one after another, in order.
    Rows rows = manyOwners();
    rows.push_back({"", "", "", "", ""});
    EXPECT_EQ(loadedFromDatabase(*single, owners()), rows);
}

TEST_F(DatabaseTest, KeysAreReadOnTheOneConnectionWhileAnotherSessionWaitsToChangeATable) {
    saveManyOwners(*db_);
    // A session waits to rename the owners table behind this one's lock on it: a connection
    // beside would queue behind that session, which waits for this one.
    Transaction reading(*db_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // The lock is held until the transaction ends, and a rename needs the table to itself.
    // PostgreSQL lets later requests that conflict with a waiting one queue behind it, while db_
    // goes on under the lock it already has.
    ASSERT_FALSE(lockForReading(*db_, database_detail::readTables<TransportTable>()));
    auto other = connect(target_);
    ASSERT_NE(other, nullptr);
    // A wait of a connection beside behind it would end here, and be seen in the time taken:
    // far above what the reading takes even under the sanitizers (about 7 s there).
    ASSERT_TRUE(other->exec("SET lock_timeout = '60s'").ok());
    // From here until the join, other belongs to this thread alone. Its first statement waits for
    // reading to commit.
    std::thread waiting([&] {
        Result renamed = other->exec("ALTER TABLE owners RENAME TO owners_elsewhere");
        EXPECT_TRUE(renamed.ok()) << renamed.error().message;
        // Gives the table its name back once the rename has gone through.
        EXPECT_TRUE(other->exec("ALTER TABLE owners_elsewhere RENAME TO owners").ok());
    });
    // Until the rename is queued.
    for (int tries = 0; tries < 500; ++tries) {
        // pg_locks shows the locks as they are now, not as of the snapshot, so db_ can watch the
        // queue from within its transaction. At most 500 tries of 10 ms, about five seconds.
        Result queued = db_->exec(
            "SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = 'owners'::regclass");
        ASSERT_TRUE(queued.ok()) << queued.error().message;
        if (queued.value(0, 0) != "0") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto start = std::chrono::steady_clock::now();
    VehicleKeys read;
    const std::optional<ServerError> error =
        database_detail::readReferencedIndexes<TransportTable>(*db_, read, KeysBeside::InSnapshot);
    ASSERT_FALSE(error) << error->message;
    // Half of the 60 s lock timeout, so a reading that sat out that wait could not stay below it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(read.indexes[TransportTable::OwnerNumber]->keys().size(), 100000u);
    // A load of the owners in the same snapshot reads its ranges on the one connection too.
    const auto loadStart = std::chrono::steady_clock::now();
    EXPECT_EQ(loadedFromDatabase(*db_, owners()).size(), manyOwners().size() + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - loadStart, std::chrono::seconds(30));
    // Must come before the join: the commit releases the lock the thread is waiting for.
    EXPECT_FALSE(reading.commit());
    waiting.join();
}

TEST_F(DatabaseTest, CyrillicCellsGoThroughAsTheirBytesAndAByteWithoutACharacterIsRefused) {
    const std::string ivanov = "\xC8\xE2\xE0\xED\xEE\xE2 \xA8\xB8 \x88";  // "Иванов Ёё €"
    TStringGrid grid(owners().columnCount(), 1);
    // The text is given as single bytes, so the test does not depend on the encoding of the
    // source.
    fillGridOf(grid, owners(), {{"1", ivanov, "", "", "1"}});
    ASSERT_TRUE(databaseTableOf(owners()).save(*db_, grid, std::nullopt).outcome.ok());
    EXPECT_EQ(loadedFromDatabase(*db_, owners())[0][OwnerTable::Name], ivanov);
    // 0x98 stands for no character in Windows-1251: the server could not store it.
    fillGridOf(grid, owners(), {{"2", "Bad \x98 byte", "", "", "1"}});
    const DatabaseSave refused = databaseTableOf(owners()).save(*db_, grid, std::nullopt);
    // The byte fails the save as a whole; its row is not merely left out as one with a bad
    // reference is.
    EXPECT_EQ(refused.outcome.status, SaveOutcome::Status::ServerFailure);
    EXPECT_NE(refused.outcome.serverMessage.find("no equivalent"), std::string::npos)
        << refused.outcome.serverMessage;
    // The first owner is still there, so the failed save replaced nothing.
    EXPECT_EQ(loadedFromDatabase(*db_, owners())[0][OwnerTable::Name], ivanov);
}
