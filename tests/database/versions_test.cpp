// The versions a database save keeps: the newest ten, each readable by its number; a save that
// fails leaves the table and its versions as they were; a reading snapshot taken while a save
// runs sees that save whole; the privileges on a table hold across saves; a schema of the first
// version (every replaced row in one plain table) is upgraded with its rows and versions.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DatabaseFixture.h"
#include "db/ConnectionTesting.h"
#include "tables/owners.h"

namespace {

const TableInfo& owners() { return *tableInfoOf<OwnerTable>(); }

Rows ownersNamed(const std::string& name, int count) {
    Rows rows;
    for (int k = 1; k <= count; ++k) rows.push_back({std::to_string(k), name, "", "", "1"});
    return rows;
}

DatabaseSave saveOwners(Connection& db, const Rows& rows,
                        std::optional<std::int64_t> expected = std::nullopt) {
    TStringGrid grid(owners().columnCount(), 1);
    fillGrid(grid, owners(), rows);
    return databaseTableOf(owners()).save(db, grid, expected);
}

// Each kept version's owners as "number name" lines, in position order.
std::map<std::string, std::vector<std::string>> keptOwners(Connection& db) {
    std::map<std::string, std::vector<std::string>> kept;
    Result rows = db.exec(
        "SELECT version, number || ' ' || name FROM owners_replaced ORDER BY version, position");
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    for (int row = 0; row < rows.rows(); ++row) {
        kept[std::string(rows.value(row, 0))].emplace_back(rows.value(row, 1));
    }
    return kept;
}

std::vector<std::string> partitionsOfReplacedOwners(Connection& db) {
    Result names = db.exec(
        "SELECT inhrelid::regclass::text FROM pg_inherits"
        " WHERE inhparent = 'owners_replaced'::regclass ORDER BY 1");
    EXPECT_TRUE(names.ok()) << names.error().message;
    std::vector<std::string> list;
    for (int row = 0; row < names.rows(); ++row) list.emplace_back(names.value(row, 0));
    return list;
}

struct OwnersState {
    Rows rows;
    std::int64_t version = 0;
    std::map<std::string, std::vector<std::string>> kept;
    std::vector<std::string> partitions;

    bool operator==(const OwnersState&) const = default;
};

}  // namespace

class VersionsTest : public DatabaseTest {
  protected:
    OwnersState stateOf(Connection& db) {
        OwnersState state;
        state.rows = loadedFromDatabase(db, owners(), &state.version);
        state.kept = keptOwners(db);
        state.partitions = partitionsOfReplacedOwners(db);
        return state;
    }
};

TEST_F(VersionsTest, AfterTwelveSavesTheTenVersionsBeforeTheLastAreKeptWhole) {
    for (int save = 1; save <= 12; ++save) {
        const DatabaseSave saved = saveOwners(*db_, ownersNamed("Save" + std::to_string(save), save));
        ASSERT_TRUE(saved.outcome.ok()) << saved.outcome.serverMessage;
        ASSERT_EQ(saved.version, save);
    }
    // Version v is what save v wrote: v owners named after it. Version 12 is the table now;
    // 0 (the empty table before the first save) and 1 fell out.
    std::map<std::string, std::vector<std::string>> expected;
    for (int version = 2; version <= 11; ++version) {
        for (int k = 1; k <= version; ++k) {
            expected[std::to_string(version)].push_back(std::to_string(k) + " Save" +
                                                        std::to_string(version));
        }
    }
    EXPECT_EQ(keptOwners(*db_), expected);
    EXPECT_EQ(partitionsOfReplacedOwners(*db_).size(), 10u);
    Result older = db_->exec("SELECT count(*) FROM owners_replaced WHERE version < 2");
    ASSERT_TRUE(older.ok());
    EXPECT_EQ(older.value(0, 0), "0");
    const Rows now = loadedFromDatabase(*db_, owners());
    ASSERT_EQ(now.size(), 13u);
    EXPECT_EQ(now[11][OwnerTable::Name], "Save12");
}

TEST_F(VersionsTest, FailedSaveLeavesTheTableAndItsVersionsAsTheyWere) {
    for (int save = 1; save <= 3; ++save) {
        ASSERT_TRUE(saveOwners(*db_, ownersNamed("Kept" + std::to_string(save), 3)).outcome.ok());
    }
    const OwnersState before = stateOf(*db_);
    const Rows changed = ownersNamed("Changed", 5);

    {
        SCOPED_TRACE("the connection killed while the rows are sent");
        auto admin = PgServer::instance()->admin();
        const std::string pid = std::to_string(db_->serverPid());
        setCopyInSentHookForTesting([&] {
            Result killed = admin->exec("SELECT pg_terminate_backend($1::integer, 10000)", {pid});
            EXPECT_TRUE(killed.ok() && killed.value(0, 0) == "t");
        });
        const DatabaseSave failed = saveOwners(*db_, changed);
        setCopyInSentHookForTesting({});
        EXPECT_EQ(failed.outcome.status, SaveOutcome::Status::ServerFailure);
        db_ = connect(target_);
        ASSERT_NE(db_, nullptr);
        EXPECT_EQ(stateOf(*db_), before);
    }
    {
        SCOPED_TRACE("a constraint on the kept versions that the table breaks");
        ASSERT_TRUE(db_->exec("ALTER TABLE owners_replaced ADD CONSTRAINT no_kept3"
                              " CHECK (name <> 'Kept3') NOT VALID")
                        .ok());
        const DatabaseSave failed = saveOwners(*db_, changed);
        EXPECT_EQ(failed.outcome.status, SaveOutcome::Status::ServerFailure);
        EXPECT_NE(failed.outcome.serverMessage.find("no_kept3"), std::string::npos)
            << failed.outcome.serverMessage;
        EXPECT_EQ(stateOf(*db_), before);
        ASSERT_TRUE(db_->exec("ALTER TABLE owners_replaced DROP CONSTRAINT no_kept3").ok());
    }
    // Nothing of the failed saves is in the way of the next one.
    const DatabaseSave saved = saveOwners(*db_, changed, before.version);
    ASSERT_TRUE(saved.outcome.ok()) << saved.outcome.serverMessage;
    EXPECT_EQ(loadedFromDatabase(*db_, owners())[4][OwnerTable::Name], "Changed");
    EXPECT_EQ(keptOwners(*db_).at(std::to_string(before.version)).front(), "1 Kept3");
}

TEST_F(VersionsTest, LoadBegunWhileASaveRunsWaitsForItAndSeesItsRows) {
    ASSERT_TRUE(saveOwners(*db_, ownersNamed("Old", 4)).outcome.ok());
    auto reader = connect(target_);
    Rows seen;
    std::int64_t seenVersion = 0;
    std::thread load;
    setCopyInSentHookForTesting([&] {
        load = std::thread([&] { seen = loadedFromDatabase(*reader, owners(), &seenVersion); });
        // Long enough for the load to have begun and be waiting on the renamed table.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    const DatabaseSave saved = saveOwners(*db_, ownersNamed("New", 6));
    setCopyInSentHookForTesting({});
    load.join();
    ASSERT_TRUE(saved.outcome.ok()) << saved.outcome.serverMessage;
    EXPECT_EQ(seenVersion, saved.version);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0][OwnerTable::Name], "New");
}

TEST_F(VersionsTest, PrivilegesOnATableHoldAcrossSaves) {
    ASSERT_TRUE(saveOwners(*db_, ownersNamed("First", 2)).outcome.ok());
    const std::string database = PgServer::instance()->lastDatabaseName();
    for (const std::string sql :
         {"CREATE ROLE clerk_writer LOGIN", "CREATE ROLE clerk_browser LOGIN"}) {
        Result done = db_->exec(sql);
        // The roles belong to the server: a test run before may have made them.
        if (!done.ok()) {
            EXPECT_EQ(done.error().sqlState, "42710") << done.error().message;
        }
    }
    for (const std::string sql :
         {"GRANT SELECT ON ALL TABLES IN SCHEMA public TO clerk_browser",
          "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO clerk_writer"}) {
        ASSERT_TRUE(db_->exec(sql).ok()) << sql;
    }
    auto writer = connect(PgServer::instance()->target(database, "clerk_writer"));
    auto browser = connect(PgServer::instance()->target(database, "clerk_browser"));
    ASSERT_TRUE(writer && browser);
    // A clerk who may write saves without owning the tables; each save's table keeps the rights.
    for (int save = 1; save <= 2; ++save) {
        const DatabaseSave saved = saveOwners(*writer, ownersNamed("Clerk" + std::to_string(save), 3));
        ASSERT_TRUE(saved.outcome.ok()) << saved.outcome.serverMessage;
    }
    const Rows browsed = loadedFromDatabase(*browser, owners());
    ASSERT_EQ(browsed.size(), 4u);
    EXPECT_EQ(browsed[0][OwnerTable::Name], "Clerk2");
    const DatabaseSave refused = saveOwners(*browser, ownersNamed("Browser", 1));
    EXPECT_EQ(refused.outcome.status, SaveOutcome::Status::NotPermitted);
    // Nor may the reader reach the schema's function past the save.
    Result direct = browser->exec("SELECT registry_replace_rows('owners', '{}', 99, 10)");
    EXPECT_FALSE(direct.ok());
    EXPECT_EQ(direct.error().sqlState, "42501") << direct.error().message;
    EXPECT_EQ(loadedFromDatabase(*db_, owners()), browsed);
}

namespace {

// The schema as its first version made it: every replaced row in one plain table.
void makeFirstSchema(Connection& db) {
    const auto run = [&](const std::string& sql,
                         std::initializer_list<std::optional<std::string>> params = {}) {
        Result done = db.exec(sql, params);
        ASSERT_TRUE(done.ok()) << sql << ": " << done.error().message;
    };
    run("CREATE TABLE schema_version (version integer NOT NULL)");
    run("CREATE TABLE registry_tables (name text PRIMARY KEY, version bigint NOT NULL DEFAULT 0,"
        " saved_at timestamptz)");
    for (const TableInfo* table : registryTables()) {
        run("CREATE TABLE " + sqlTable(*table) + " (position bigint PRIMARY KEY)");
        run("CREATE TABLE " + sqlReplacedTable(*table) +
            " (version bigint NOT NULL, position bigint NOT NULL, PRIMARY KEY (version, position))");
        for (const ColumnSpec& column : table->columns) {
            for (const std::string& name : {sqlTable(*table), sqlReplacedTable(*table)}) {
                run("ALTER TABLE " + name + " ADD COLUMN " + sqlColumn(column) +
                    " text NOT NULL DEFAULT ''");
            }
        }
        run("INSERT INTO registry_tables (name) VALUES ($1)", {tableKey(*table)});
    }
    run("INSERT INTO schema_version (version) VALUES (1)");
}

}  // namespace

TEST_F(VersionsTest, SchemaOfTheFirstVersionIsUpgradedWithItsRowsAndVersions) {
    target_ = PgServer::instance()->freshDatabase();
    db_ = connect(target_);
    ASSERT_NE(db_, nullptr);
    makeFirstSchema(*db_);
    // What saves of the first version left: version 7 in the table, 5 and 6 replaced.
    for (const std::string sql :
         {"INSERT INTO owners (position, number, name, natural_person) VALUES"
          " (0, '1', 'Seventh', '1'), (1, '2', 'Seventh too', '0')",
          "INSERT INTO owners_replaced (version, position, number, name) VALUES"
          " (5, 0, '1', 'Fifth'), (6, 1, '2', 'Sixth b'), (6, 0, '1', 'Sixth a')",
          "UPDATE registry_tables SET version = 7 WHERE name = 'owners'"}) {
        ASSERT_TRUE(db_->exec(sql).ok()) << sql;
    }
    const std::optional<ServerError> upgraded = initDatabase(*db_);
    ASSERT_FALSE(upgraded) << upgraded->message;
    std::optional<ServerError> error;
    EXPECT_EQ(schemaVersionOf(*db_, error), kSchemaVersion);

    std::int64_t version = 0;
    const Rows rows = loadedFromDatabase(*db_, owners(), &version);
    EXPECT_EQ(version, 7);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][OwnerTable::Name], "Seventh too");
    const std::map<std::string, std::vector<std::string>> before{
        {"5", {"1 Fifth"}}, {"6", {"1 Sixth a", "2 Sixth b"}}};
    EXPECT_EQ(keptOwners(*db_), before);
    EXPECT_EQ(partitionsOfReplacedOwners(*db_),
              (std::vector<std::string>{"owners_replaced_5", "owners_replaced_6"}));

    // Saves go on from there, keeping the table as version 7 beside the upgraded ones.
    const DatabaseSave saved = saveOwners(*db_, ownersNamed("Eighth", 1), version);
    ASSERT_TRUE(saved.outcome.ok()) << saved.outcome.serverMessage;
    EXPECT_EQ(saved.version, 8);
    std::map<std::string, std::vector<std::string>> after = before;
    after["7"] = {"1 Seventh", "2 Seventh too"};
    EXPECT_EQ(keptOwners(*db_), after);
    // Run again, the upgrade changes nothing.
    ASSERT_FALSE(initDatabase(*db_));
    EXPECT_EQ(keptOwners(*db_), after);
}
