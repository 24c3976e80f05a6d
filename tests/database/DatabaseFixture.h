#pragma once

// A test with a database of its own on the run's server, holding the registry schema, in a
// temporary working directory of its own; and helpers to move between folders and compare
// what they hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GridRows.h"
#include "PgServer.h"
#include "WorkDir.h"
#include "db/Connection.h"
#include "db/DatabaseTable.h"
#include "db/Schema.h"
#include "db/Transfer.h"

// The working directory changed to folder for the length of a scope.
class InFolder {
  public:
    explicit InFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

class DatabaseTest : public WorkDirTest {
  protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        ASSERT_NE(PgServer::instance(), nullptr);
        newDatabase();
    }

    // Makes db_ a connection to a new database with the registry schema.
    void newDatabase() {
        target_ = PgServer::instance()->freshDatabase();
        db_ = connect(target_);
        ASSERT_NE(db_, nullptr);
        const std::optional<ServerError> error = initDatabase(*db_);
        ASSERT_FALSE(error) << error->message;
    }

    static std::unique_ptr<Connection> connect(const std::string& target) {
        std::string error;
        std::unique_ptr<Connection> db = Connection::open(target, error);
        EXPECT_NE(db, nullptr) << error;
        return db;
    }

    // The six files of folder, nullopt for one that is not there.
    static std::map<std::string, std::optional<std::string>> filesOf(
        const std::filesystem::path& folder) {
        std::map<std::string, std::optional<std::string>> files;
        for (const TableInfo* table : registryTables()) {
            const std::filesystem::path path = folder / table->file;
            files[table->file] = std::filesystem::exists(path)
                                     ? std::optional<std::string>(readFile(path.string()))
                                     : std::nullopt;
        }
        return files;
    }

    // What a clerk's loads of the six tables of the working directory and then saves of the
    // same grids write: every grid loaded first, then saved, referenced tables first.
    static void loadAndSaveEveryTable() {
        std::vector<std::unique_ptr<TStringGrid>> grids;
        for (const TableInfo* table : registryTables()) {
            grids.push_back(std::make_unique<TStringGrid>(table->columnCount(), 1));
            (void)table->loadOutcome(*grids.back());
        }
        for (std::size_t k = 0; k < grids.size(); ++k) {
            const SaveOutcome saved = registryTables()[k]->saveOutcome(*grids[k], ReplaceOptions{});
            EXPECT_TRUE(saved.ok()) << registryTables()[k]->file;
        }
    }

    // The grid a load of the table from db fills, as rows.
    static Rows loadedFromDatabase(Connection& db, const TableInfo& table,
                                   std::int64_t* version = nullptr) {
        TStringGrid grid(table.columnCount(), 1);
        const DatabaseLoad load = databaseTableOf(table).load(db, grid);
        EXPECT_EQ(load.outcome.status, LoadOutcome::Status::Read) << load.outcome.serverMessage;
        if (version) *version = load.version;
        return gridRows(grid);
    }

    // The grid a load of the table's file in the working directory fills, as rows.
    static Rows loadedFromFolder(const TableInfo& table) {
        TStringGrid grid(table.columnCount(), 1);
        (void)table.loadOutcome(grid);
        return gridRows(grid);
    }

    static void exportTo(Connection& db, const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        InFolder in(folder);
        const ExportOutcome exported = exportToWorkingDirectory(db);
        ASSERT_TRUE(exported.ok()) << exported.refusal;
    }

    std::string target_;
    std::unique_ptr<Connection> db_;
};
