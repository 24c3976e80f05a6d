#pragma once

// The registry's schema in PostgreSQL, made from the table descriptors alone:
//
//   schema_version (version)              the schema's version, one row
//   registry_tables (name, version, saved_at)
//                                         one row per table: how many saves it has had, the
//                                         change check's version
//   <table> (position, <column>...)       one per table ("owners" for owners.txt): a row per
//                                         record, in file order by position, a text column per
//                                         grid column ("natural_person" for "natural person")
//                                         holding the cell as a loaded grid holds it
//   <table>_replaced (version, position, <column>...)
//                                         the rows each save replaced, the newest kKeptVersions
//                                         versions of the table
//
// Numbers and flags stay text, as the grid holds them, so that every rule of the cells means
// what it means for the files.

#include <optional>
#include <span>
#include <string>

#include "db/Connection.h"
#include "storage/TableDescriptor.h"

inline constexpr int kSchemaVersion = 1;
inline constexpr int kKeptVersions = 10;
// The advisory lock of a registry's saves, taken for the length of a save's transaction.
inline constexpr long long kRegistryLock = 0x7265676973747279;  // "registry"
// The channel saves announce themselves on; the payload is "<table> <version>".
inline constexpr const char* kSavedChannel = "vehicle_registry_saved";

// The six tables, referenced tables before the tables that refer to them: the order imports,
// exports and checks take them in.
std::span<const TableInfo* const> registryTables();

// The SQL names of a table, its table of replaced versions and a column (quoted).
std::string sqlTable(const TableInfo& table);
std::string sqlReplacedTable(const TableInfo& table);
std::string sqlColumn(const ColumnSpec& column);
// The table's grid columns, quoted and parted by commas, in column order.
std::string sqlColumnList(const TableInfo& table);
// The name the registry_tables row of a table has (unquoted).
std::string tableKey(const TableInfo& table);

// The schema version of the database: 0 when it has no schema yet, nullopt (and error set)
// when it cannot be read.
std::optional<int> schemaVersionOf(Connection& db, std::optional<ServerError>& error);

// Creates the schema, or brings an older one (or one made before a column was added to a
// table) up to this program's; in one transaction. Nothing, or the server's error.
std::optional<ServerError> initDatabase(Connection& db);
