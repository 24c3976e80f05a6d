/*
 * Holds the part of table loading and saving that does not depend on a record type, over a
 * PostgreSQL connection. Table versions come from registry_tables, and server errors are turned
 * into load and save outcomes. For parallel COPY, a table's size in pages is first turned into a
 * number of parts, then each part gets its own lock, setup and COPY statement. At the end, a
 * TableInfo is mapped to the functions instantiated for its table.
 */
#include <algorithm>
#include <array>
#include <thread>
#include <charconv>
#include <stdexcept>

#include "db/DatabaseTable.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace database_detail {

// With forUpdate the row stays locked until the transaction ends, so the version read can't change
// under a caller that goes on to write in that same transaction.
std::optional<std::int64_t> tableVersion(Connection& db, const TableInfo& table, bool forUpdate,
                                         std::optional<ServerError>& error) {
    Result result = db.exec(std::string("SELECT version FROM registry_tables WHERE name = $1") +
                                (forUpdate ? " FOR UPDATE" : ""),
                            {tableKey(table)});
    if (!result.ok()) {
        error = result.error();
        return std::nullopt;
    }
    if (result.rows() != 1) {
        error = ServerError{"", "the database has no table " + tableKey(table) +
                                    ": make it with --init-database"};
        return std::nullopt;
    }
    return std::stoll(std::string(result.value(0, 0)));
}

// A version that could not be read also gives false, so false alone does not mean an old schema.
bool savesChanges(Connection& db, std::optional<ServerError>& error) {
    const std::optional<int> version = schemaVersionOf(db, error);
    return version && *version >= 3;
}

// The whole field must be a number in range: "12" gives 12, while "", "12a" and " 12" give nullopt
// rather than an exception.
std::optional<std::int64_t> copyPosition(std::string_view field) {
    std::int64_t position = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), position);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return position;
}

KeyParts keyPartsOf(Connection& db, const TableInfo& table) {
    // A third of the hardware threads, from 1 to 4: 8 threads give 2, 16 give 4, and an unknown
    // count, reported as 0, gives 1.
    return pagePartsOf(db, table,
                       std::clamp<std::size_t>(std::thread::hardware_concurrency() / 3, 1, 4));
}

// Any failure here returns the default parts instead of an error. The limit `most` must be at
// least 1, or the clamp has no valid range.
KeyParts pagePartsOf(Connection& db, const TableInfo& table, std::size_t most) {
    // A part of fewer pages costs more in its connection than it saves.
    constexpr std::size_t kPagesPerPart = 1024;
    KeyParts parts;
    // to_regclass: a table that is not there gives no error, which would end the transaction.
    Result size = db.exec(
        "SELECT pg_relation_size(to_regclass($1)) / current_setting('block_size')::bigint",
        {sqlTable(table)});
    // For a missing table the query still succeeds with one row, whose value is NULL.
    if (!size.ok() || size.rows() != 1 || size.isNull(0, 0)) return parts;
    const std::optional<std::int64_t> pages = copyPosition(size.value(0, 0));
    if (!pages || *pages <= 0) return parts;
    parts.pages = static_cast<std::size_t>(*pages);
    // Range scans on ctid came with PostgreSQL 14; on older servers each part would read the whole
    // table.
    if (db.serverVersion() < 140000) return parts;
    // With a limit of 4, 500 pages give 1 part, 3000 give 2 and 9000 give 4.
    parts.count = std::clamp<std::size_t>(parts.pages / kPagesPerPart, 1, most);
    return parts;
}

// Needs k < count and count of at least 1. Neighbouring parts share a bound, so under one snapshot
// they neither miss nor repeat a row.
CopyOutPart pageRangePart(const TableInfo& table, const std::string& columns, std::size_t k,
                          std::size_t count, std::size_t pages) {
    CopyOutPart part;
    // NOWAIT makes a conflicting lock an immediate error instead of a wait. LOCK TABLE has to run
    // inside a transaction block.
    part.lock = "LOCK TABLE " + sqlTable(table) + " IN ACCESS SHARE MODE NOWAIT";
    if (count == 1) {
        part.sql = "COPY " + sqlTable(table) + " (" + columns + ") TO STDOUT";
        return part;
    }
    // The pages [first, end) of the table, the last part to its end whatever it has grown to.
    const std::size_t first = pages * k / count;
    // Multiplying before dividing spreads the remainder: 10 pages in 3 parts give [0, 3), [3, 6)
    // and [6, 10).
    const std::size_t end = pages * (k + 1) / count;
    // COPY takes no parameters, so the bounds travel as session settings; this must run before the
    // COPY on the same connection.
    part.setup =
        "SELECT set_config('registry.first_page', $1, false),"
        " set_config('registry.end_page', $2, false)";
    part.setupParams = {std::to_string(first), std::to_string(end)};
    // Row numbers within a page start at 1, so (3,0) sorts before every row of page 3.
    part.sql = "COPY (SELECT " + columns + " FROM " + sqlTable(table) +
               " WHERE ctid >= format('(%s,0)', current_setting('registry.first_page'))::tid";
    if (k + 1 < count) {
        part.sql += " AND ctid < format('(%s,0)', current_setting('registry.end_page'))::tid";
    }
    part.sql += ") TO STDOUT";
    return part;
}

// Results follow the order of the tables given. A table without a row stays nullopt and sets no
// error, unlike in tableVersion.
std::vector<std::optional<std::int64_t>> tableVersions(Connection& db,
                                                       std::span<const TableInfo* const> tables,
                                                       std::optional<ServerError>& error) {
    std::vector<std::optional<std::int64_t>> versions(tables.size());
    if (tables.empty()) return versions;
    // Builds one array literal such as {"a","b"}; a size above 1 means a name already follows the
    // brace. Keys are not escaped, so they must hold no double quote or backslash.
    std::string names = "{";
    for (const TableInfo* table : tables) {
        if (names.size() > 1) names += ',';
        names += '"' + tableKey(*table) + '"';
    }
    names += '}';
    Result result =
        db.exec("SELECT name, version FROM registry_tables WHERE name = ANY($1::text[])", {names});
    if (!result.ok()) {
        error = result.error();
        return versions;
    }
    for (int row = 0; row < result.rows(); ++row) {
        // The server may return rows in any order, so they are matched by name; a table listed
        // twice gets its version in both places.
        for (std::size_t k = 0; k < tables.size(); ++k) {
            if (result.value(row, 0) == tableKey(*tables[k])) {
                versions[k] = copyPosition(result.value(row, 1));
            }
        }
    }
    return versions;
}

LoadOutcome loadFailure(const ServerError& error) {
    LoadOutcome outcome;
    outcome.status = LoadOutcome::Status::ServerFailure;
    outcome.serverMessage = error.message;
    return outcome;
}

// Missing permission and a lock timeout get their own status; every other error becomes
// ServerFailure.
SaveOutcome saveFailure(const ServerError& error) {
    SaveOutcome outcome;
    outcome.status = error.notPermitted()   ? SaveOutcome::Status::NotPermitted
                     : error.lockTimedOut() ? SaveOutcome::Status::Locked
                                            : SaveOutcome::Status::ServerFailure;
    outcome.serverMessage = error.message;
    return outcome;
}

// Returns nullopt on success; any rows are dropped.
std::optional<ServerError> run(Connection& db, const std::string& sql,
                               const std::vector<std::optional<std::string>>& params) {
    Result result = db.exec(sql, params);
    if (!result.ok()) return result.error();
    return std::nullopt;
}

}  // namespace database_detail

namespace {

template <TableDescriptor Table>
DatabaseTable databaseTable() {
    DatabaseTable table{tableInfoOf<Table>(), loadFromDatabase<Table>, saveToDatabase<Table>,
                        importRecords<Table>, dumpRecords<Table>, nullptr};
    // For a table without a key descriptor, readKeyIndex is not instantiated and keyIndex stays
    // null.
    if constexpr (KeyedTableDescriptor<Table>) {
        table.keyIndex = database_detail::readKeyIndex<Table>;
    }
    return table;
}

}  // namespace

// Matches by address, so a copy of a TableInfo is not found and throws. The array is built once,
// on the first call, and the returned reference stays valid until static objects are destroyed.
const DatabaseTable& databaseTableOf(const TableInfo& table) {
    static const std::array<DatabaseTable, 6> kTables{
        databaseTable<CategoryTable>(),   databaseTable<FuelTable>(),
        databaseTable<ModelTable>(),      databaseTable<InspectionTable>(),
        databaseTable<OwnerTable>(),      databaseTable<TransportTable>(),
    };
    for (const DatabaseTable& each : kTables) {
        if (each.table == &table) return each;
    }
    throw std::invalid_argument(std::string("no database table for ") + table.file);
}
