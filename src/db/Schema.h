#pragma once

// The registry's schema in PostgreSQL, made from the table descriptors alone:
//
//   schema_version (version)              the schema's version, one row
//   registry_tables (name, version, saved_at)
//                                         one row per table: how many saves it has had, the
//                                         change check's version
//   <table> (position, <column>...)       one per table ("owners" for owners.txt): a row per
//                                         record, in file order by position (its primary key),
//                                         a text column per grid column ("natural_person" for
//                                         "natural person") holding the cell as a loaded grid
//                                         holds it
//   <table>_replaced (version, position, <column>...)
//                                         the rows each save replaced, the newest kKeptVersions
//                                         versions of the table: partitioned by version, each
//                                         version the partition <table>_replaced_<version>
//   registry_changes (name, version, added)
//                                         the kept versions that hold only the rows their
//                                         next save changed or left out, and the positions
//                                         that save added; every other version is kept whole
//
// Numbers and flags stay text, as the grid holds them, so that every rule of the cells means
// what it means for the files.
//
// A save that changes a few rows of a table this connection read or wrote at its version
// (KeptRows.h) writes only those: the rows it replaces or leaves out move into the partition
// of the version (registry_change_rows), the rows it changes come back by COPY at their
// positions, and the rows it adds at positions free between or after them. registry_version_rows gives any kept version
// whole again.
//
// A save of the whole table does not move the rows it replaces: the table itself becomes the partition of its
// version (a rename, whatever its size) and the rows go by COPY into a new table of the same
// name, whose privileges are the old one's; the version that falls out of the kept ones is
// dropped whole. This is done by functions of the schema (registry_replace_rows,
// registry_index_rows), SECURITY DEFINER so that a clerk who may write the rows need not own
// the tables; they refuse a session user who may not insert and delete the table's rows.
// Since the table a name stands for changes with a save, a reading snapshot locks the tables
// it reads (lockForReading) before its first query: a save that has begun is waited for, and
// the snapshot then sees it.
//
// Version 1 kept every replaced row in one plain <table>_replaced; initDatabase turns it into
// the partitions of its versions. Version 2 saved every table whole; its saves are read as
// versions kept whole.

#include <optional>
#include <span>
#include <string>

#include "db/Connection.h"
#include "storage/TableDescriptor.h"

inline constexpr int kSchemaVersion = 3;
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
// The table's grid column names as an SQL text array (for a parameter), in column order.
std::string columnNameArray(const TableInfo& table);
// The name the registry_tables row of a table has (unquoted).
std::string tableKey(const TableInfo& table);

// The schema version of the database: 0 when it has no schema yet, nullopt (and error set)
// when it cannot be read.
std::optional<int> schemaVersionOf(Connection& db, std::optional<ServerError>& error);

// Locks tables for reading (ACCESS SHARE) until the transaction ends: run first in a
// snapshot, before it reads. Nothing, or the server's error.
std::optional<ServerError> lockForReading(Connection& db,
                                          std::span<const TableInfo* const> tables);

// Creates the schema, or brings an older one (or one made before a column was added to a
// table) up to this program's; in one transaction. Nothing, or the server's error.
std::optional<ServerError> initDatabase(Connection& db);
