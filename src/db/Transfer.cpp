/*
 * Moves all registry tables in one go between files and the database. The import opens the files
 * first, then checks, fills and marks the tables in one transaction. The export loads grids from
 * one snapshot and saves them only after that snapshot is closed, so a server error leaves the
 * files untouched; the dump writes each file while its snapshot is still open. All three walk
 * registryTables() in its order, and a server error ends the walk.
 */
#include "db/Transfer.h"

#include <cerrno>
#include <fstream>
#include <memory>

#include "db/Schema.h"

namespace {

std::optional<ServerError> run(Connection& db, const std::string& sql,
                               const std::vector<std::optional<std::string>>& params = {}) {
    return database_detail::run(db, sql, params);
}

// Why the database cannot take an import: no schema, or rows in some table.
std::string notEmpty(Connection& db) {
    // Set by schemaVersionOf when it gives no version; its message is read below without a test.
    std::optional<ServerError> error;
    const std::optional<int> version = schemaVersionOf(db, error);
    if (!version) return error->message;
    if (*version != kSchemaVersion) {
        return "the database has no registry schema of this version: run --init-database first";
    }
    for (const TableInfo* table : registryTables()) {
        Result rows = db.exec("SELECT EXISTS (SELECT 1 FROM " + sqlTable(*table) + ")");
        if (!rows.ok()) return rows.error().message;
        // PostgreSQL sends a boolean as the text "t" or "f".
        if (rows.value(0, 0) == "t") {
            return "the database is not empty: table " + tableKey(*table) + " has rows";
        }
    }
    return {};
}

}  // namespace

ImportOutcome importFolder(Connection& db, const std::string& folder) {
    ImportOutcome outcome;
    // Every file read before the database is touched, so that one that cannot be read leaves
    // the database as it was.
    std::vector<std::unique_ptr<RecordStream>> files;
    for (const TableInfo* table : registryTables()) {
        auto in = std::make_unique<RecordStream>();
        ImportOutcome::Table each;
        each.table = table;
        if (!in->open(folder + "/" + table->file)) {
            const std::optional<SystemError>& error = in->openError();
            // Only a file that does not exist counts as missing; a folder in its place or a denied
            // permission refuses the whole import.
            if (!in->notRegularFile() && error && error->error == ENOENT) {
                each.missing = true;
                in.reset();
            } else {
                outcome.refusal = error ? error->describe()
                                        : std::string(table->file) + " is not a regular file";
                return outcome;
            }
        }
        // A missing file goes in as null, so that files[k] and outcome.tables[k] keep speaking of
        // the same table.
        files.push_back(std::move(in));
        outcome.tables.push_back(std::move(each));
    }
    Transaction transaction(db);
    const auto refused = [&](const std::string& why) {
        outcome.refusal = why;
        return outcome;
    };
    if (transaction.beginError()) return refused(transaction.beginError()->message);
    // PostgreSQL holds this lock until the transaction ends. Taken before notEmpty, it keeps two
    // imports from both finding the tables empty.
    if (auto error = run(db, "SELECT pg_advisory_xact_lock($1)", {std::to_string(kRegistryLock)})) {
        return refused(error->message);
    }
    if (std::string why = notEmpty(db); !why.empty()) return refused(why);
    for (std::size_t k = 0; k < files.size(); ++k) {
        ImportOutcome::Table& each = outcome.tables[k];
        if (files[k]) {
            each.imported = databaseTableOf(*each.table).import(db, *files[k]);
            if (each.imported.error) return refused(each.imported.error->message);
        }
        // Runs for a missing file's table too. now() is the transaction's start time, so all
        // tables get the same saved_at.
        if (auto error = run(db,
                             "UPDATE registry_tables SET version = version + 1, saved_at = now()"
                             " WHERE name = $1",
                             {tableKey(*each.table)})) {
            return refused(error->message);
        }
    }
    if (auto error = transaction.commit()) return refused(error->message);
    return outcome;
}

// A refusal means failure, and so does a single table whose save failed.
bool ExportOutcome::ok() const {
    if (!refusal.empty()) return false;
    for (const Table& table : tables) {
        if (!table.save.ok()) return false;
    }
    return true;
}

ExportOutcome exportToWorkingDirectory(Connection& db) {
    ExportOutcome outcome;
    std::vector<std::unique_ptr<TStringGrid>> grids;
    {
        // At this isolation level the loads see one committed state, so rows of different tables
        // fit together whatever others commit meanwhile.
        Transaction snapshot(db, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        if (snapshot.beginError()) {
            outcome.refusal = snapshot.beginError()->message;
            return outcome;
        }
        if (auto error = lockForReading(db, registryTables())) {
            outcome.refusal = error->message;
            return outcome;
        }
        for (const TableInfo* table : registryTables()) {
            auto grid = std::make_unique<TStringGrid>(table->columnCount(), 1);
            ExportOutcome::Table each;
            each.table = table;
            each.load = databaseTableOf(*table).load(db, *grid).outcome;
            // Other load outcomes do not stop the export: they stay in each.load, and the grid is
            // saved with what it got.
            if (each.load.status == LoadOutcome::Status::ServerFailure) {
                outcome.refusal = each.load.serverMessage;
                return outcome;
            }
            grids.push_back(std::move(grid));
            outcome.tables.push_back(std::move(each));
        }
        if (auto error = snapshot.commit()) {
            outcome.refusal = error->message;
            return outcome;
        }
    }
    // A failed save is kept in its table's entry and the later tables are still saved; ok() finds
    // it afterwards.
    for (std::size_t k = 0; k < grids.size(); ++k) {
        ExportOutcome::Table& each = outcome.tables[k];
        each.save = each.table->saveOutcome(*grids[k], ReplaceOptions{});
    }
    return outcome;
}

std::optional<ServerError> dumpToWorkingDirectory(Connection& db) {
    Transaction snapshot(db, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (snapshot.beginError()) return snapshot.beginError();
    if (auto error = lockForReading(db, registryTables())) return error;
    for (const TableInfo* table : registryTables()) {
        std::string text;
        if (auto error = databaseTableOf(*table).dump(db, text)) return error;
        // Binary, so that line ends go out exactly as dump made them.
        std::ofstream out(table->file, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed open shows here as well: the stream stays failed through the write and the
        // flush. Without the flush an error in the buffered bytes would go unseen.
        if (!out.flush()) return ServerError{"", std::string("cannot write ") + table->file};
    }
    return snapshot.commit();
}
