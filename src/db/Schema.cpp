#include "db/Schema.h"

#include <array>

#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

std::span<const TableInfo* const> registryTables() {
    static const std::array<const TableInfo*, 6> kTables{
        tableInfoOf<CategoryTable>(),   tableInfoOf<FuelTable>(),  tableInfoOf<ModelTable>(),
        tableInfoOf<InspectionTable>(), tableInfoOf<OwnerTable>(), tableInfoOf<TransportTable>(),
    };
    return kTables;
}

std::string tableKey(const TableInfo& table) {
    std::string name = table.file;
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

std::string sqlTable(const TableInfo& table) { return quotedIdentifier(tableKey(table)); }

std::string sqlReplacedTable(const TableInfo& table) {
    return quotedIdentifier(tableKey(table) + "_replaced");
}

std::string sqlColumn(const ColumnSpec& column) {
    std::string name = column.name;
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return quotedIdentifier(name);
}

std::string sqlColumnList(const TableInfo& table) {
    std::string list;
    for (const ColumnSpec& column : table.columns) {
        if (!list.empty()) list += ", ";
        list += sqlColumn(column);
    }
    return list;
}

std::optional<int> schemaVersionOf(Connection& db, std::optional<ServerError>& error) {
    Result exists = db.exec("SELECT to_regclass('schema_version') IS NOT NULL");
    if (!exists.ok()) {
        error = exists.error();
        return std::nullopt;
    }
    if (exists.value(0, 0) != "t") return 0;
    Result version = db.exec("SELECT coalesce(max(version), 0) FROM schema_version");
    if (!version.ok()) {
        error = version.error();
        return std::nullopt;
    }
    return std::stoi(std::string(version.value(0, 0)));
}

namespace {

// Runs each statement in turn; the first error stops.
std::optional<ServerError> run(Connection& db, const std::string& sql,
                               std::initializer_list<std::optional<std::string>> params = {}) {
    Result result = db.exec(sql, params);
    if (!result.ok()) return result.error();
    return std::nullopt;
}

std::optional<ServerError> createTable(Connection& db, const TableInfo& table) {
    if (auto error = run(db, "CREATE TABLE IF NOT EXISTS " + sqlTable(table) +
                                 " (position bigint PRIMARY KEY)")) {
        return error;
    }
    if (auto error = run(db, "CREATE TABLE IF NOT EXISTS " + sqlReplacedTable(table) +
                                 " (version bigint NOT NULL, position bigint NOT NULL,"
                                 " PRIMARY KEY (version, position))")) {
        return error;
    }
    // Column by column, so that a column a table gains is added to a database made before.
    // The replaced rows get the same columns in the same order, since a save copies rows there
    // whole.
    for (const ColumnSpec& column : table.columns) {
        for (const std::string& name : {sqlTable(table), sqlReplacedTable(table)}) {
            if (auto error = run(db, "ALTER TABLE " + name + " ADD COLUMN IF NOT EXISTS " +
                                         sqlColumn(column) + " text NOT NULL DEFAULT ''")) {
                return error;
            }
        }
    }
    return run(db, "INSERT INTO registry_tables (name) VALUES ($1) ON CONFLICT DO NOTHING",
               {tableKey(table)});
}

}  // namespace

std::optional<ServerError> initDatabase(Connection& db) {
    Transaction transaction(db);
    if (transaction.beginError()) return transaction.beginError();
    if (auto error = run(db, "SELECT pg_advisory_xact_lock($1)", {std::to_string(kRegistryLock)})) {
        return error;
    }
    if (auto error = run(db, "CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)")) {
        return error;
    }
    if (auto error = run(db,
                         "CREATE TABLE IF NOT EXISTS registry_tables (name text PRIMARY KEY,"
                         " version bigint NOT NULL DEFAULT 0, saved_at timestamptz)")) {
        return error;
    }
    for (const TableInfo* table : registryTables()) {
        if (auto error = createTable(db, *table)) return error;
    }
    if (auto error = run(db, "DELETE FROM schema_version")) return error;
    if (auto error = run(db, "INSERT INTO schema_version (version) VALUES ($1)",
                         {std::to_string(kSchemaVersion)})) {
        return error;
    }
    return transaction.commit();
}
