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

namespace {

std::string columnName(const ColumnSpec& column) {
    std::string name = column.name;
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return name;
}

}  // namespace

std::string sqlColumn(const ColumnSpec& column) { return quotedIdentifier(columnName(column)); }

std::string columnNameArray(const TableInfo& table) {
    std::string array = "{";
    for (const ColumnSpec& column : table.columns) {
        if (array.size() > 1) array += ',';
        array += '"';
        for (const char c : columnName(column)) {
            if (c == '"' || c == '\\') array += '\\';
            array += c;
        }
        array += '"';
    }
    array += '}';
    return array;
}

std::optional<ServerError> lockForReading(Connection& db,
                                          std::span<const TableInfo* const> tables) {
    std::string sql = "LOCK TABLE ";
    for (std::size_t k = 0; k < tables.size(); ++k) {
        if (k > 0) sql += ", ";
        sql += sqlTable(*tables[k]);
    }
    sql += " IN ACCESS SHARE MODE";
    Result locked = db.exec(sql);
    if (!locked.ok()) return locked.error();
    return std::nullopt;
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

// The functions a save and an upgrade call. Every name they make is a table's name with a
// suffix, through format's %I; versions are numbers (%s of a bigint).
//
// registry_replace_rows(table, columns, replaced, kept): the table becomes the partition of
// version replaced, the version replaced - kept goes, and a new empty table with the columns
// and the old one's privileges takes the name. The caller fills it by COPY, then has
// registry_index_rows(table) add its primary key: an index built once over the rows costs
// less than one kept up by every row the COPY adds.
constexpr const char* kReplaceRows = R"sql(
CREATE OR REPLACE FUNCTION registry_replace_rows(tbl text, columns text[], replaced bigint,
                                                 kept integer)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $body$
DECLARE
    kept_name text := tbl || '_replaced_' || replaced;
    definitions text := '';
    column_name text;
    granted record;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM registry_tables WHERE name = tbl) THEN
        RAISE EXCEPTION 'no registry table %', tbl;
    END IF;
    IF NOT (has_table_privilege(session_user, format('%I', tbl), 'INSERT')
            AND has_table_privilege(session_user, format('%I', tbl), 'DELETE')) THEN
        RAISE EXCEPTION 'permission denied for table %', tbl USING ERRCODE = '42501';
    END IF;
    EXECUTE format('ALTER TABLE %I RENAME TO %I', tbl, kept_name);
    EXECUTE format('ALTER INDEX IF EXISTS %I RENAME TO %I', tbl || '_pkey', kept_name || '_pkey');
    EXECUTE format('ALTER TABLE %I ADD COLUMN version bigint NOT NULL DEFAULT %s',
                   kept_name, replaced);
    EXECUTE format('ALTER TABLE %I ATTACH PARTITION %I FOR VALUES IN (%s)',
                   tbl || '_replaced', kept_name, replaced);
    EXECUTE format('DROP TABLE IF EXISTS %I', tbl || '_replaced_' || (replaced - kept));
    FOREACH column_name IN ARRAY columns LOOP
        definitions := definitions || format(', %I text NOT NULL DEFAULT %L', column_name, '');
    END LOOP;
    EXECUTE format('CREATE TABLE %I (position bigint NOT NULL%s)', tbl, definitions);
    FOR granted IN
        SELECT a.grantee, a.privilege_type, a.is_grantable
        FROM pg_class c, aclexplode(c.relacl) a
        WHERE c.oid = format('%I', kept_name)::regclass AND a.grantee <> c.relowner
    LOOP
        EXECUTE format('GRANT %s ON %I TO %s%s', granted.privilege_type, tbl,
                       CASE WHEN granted.grantee = 0 THEN 'PUBLIC'
                            ELSE quote_ident(pg_get_userbyid(granted.grantee)) END,
                       CASE WHEN granted.is_grantable THEN ' WITH GRANT OPTION' ELSE '' END);
    END LOOP;
END
$body$)sql";

constexpr const char* kIndexRows = R"sql(
CREATE OR REPLACE FUNCTION registry_index_rows(tbl text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $body$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM registry_tables WHERE name = tbl) THEN
        RAISE EXCEPTION 'no registry table %', tbl;
    END IF;
    IF NOT has_table_privilege(session_user, format('%I', tbl), 'INSERT') THEN
        RAISE EXCEPTION 'permission denied for table %', tbl USING ERRCODE = '42501';
    END IF;
    EXECUTE format('ALTER TABLE %I ADD CONSTRAINT %I PRIMARY KEY (position)', tbl, tbl || '_pkey');
END
$body$)sql";

// registry_partition_replaced(table, columns): makes the partitioned table of the replaced
// versions; a plain one (schema version 1) has its rows moved into the partitions of their
// versions.
constexpr const char* kPartitionReplaced = R"sql(
CREATE OR REPLACE FUNCTION registry_partition_replaced(tbl text, columns text[])
RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $body$
DECLARE
    history text := tbl || '_replaced';
    old text := tbl || '_replaced_before_partitions';
    definitions text := '';
    list text := 'version, position';
    column_name text;
    kind "char";
    each_version bigint;
BEGIN
    SELECT relkind INTO kind FROM pg_class WHERE oid = to_regclass(format('%I', history));
    IF kind = 'p' THEN
        RETURN;
    END IF;
    IF kind IS NOT NULL THEN
        EXECUTE format('ALTER TABLE %I RENAME TO %I', history, old);
        EXECUTE format('ALTER INDEX IF EXISTS %I RENAME TO %I', history || '_pkey', old || '_pkey');
    END IF;
    FOREACH column_name IN ARRAY columns LOOP
        definitions := definitions || format(', %I text NOT NULL DEFAULT %L', column_name, '');
        list := list || format(', %I', column_name);
    END LOOP;
    EXECUTE format('CREATE TABLE %I (version bigint NOT NULL, position bigint NOT NULL%s)'
                   ' PARTITION BY LIST (version)', history, definitions);
    IF kind IS NULL THEN
        RETURN;
    END IF;
    FOR each_version IN EXECUTE format('SELECT DISTINCT version FROM %I', old) LOOP
        EXECUTE format('CREATE TABLE %I PARTITION OF %I FOR VALUES IN (%s)',
                       history || '_' || each_version, history, each_version);
        EXECUTE format('ALTER TABLE %I ADD PRIMARY KEY (position)', history || '_' || each_version);
    END LOOP;
    EXECUTE format('INSERT INTO %I (%s) SELECT %s FROM %I', history, list, list, old);
    EXECUTE format('DROP TABLE %I', old);
END
$body$)sql";

std::optional<ServerError> createTable(Connection& db, const TableInfo& table) {
    if (auto error = run(db, "CREATE TABLE IF NOT EXISTS " + sqlTable(table) +
                                 " (position bigint NOT NULL, CONSTRAINT " +
                                 quotedIdentifier(tableKey(table) + "_pkey") +
                                 " PRIMARY KEY (position))")) {
        return error;
    }
    // Column by column, so that a column a table gains is added to a database made before.
    for (const ColumnSpec& column : table.columns) {
        for (const std::string& name : {sqlTable(table), sqlReplacedTable(table)}) {
            if (auto error = run(db, "ALTER TABLE IF EXISTS " + name + " ADD COLUMN IF NOT EXISTS " +
                                         sqlColumn(column) + " text NOT NULL DEFAULT ''")) {
                return error;
            }
        }
    }
    if (auto error = run(db, "INSERT INTO registry_tables (name) VALUES ($1) ON CONFLICT DO NOTHING",
                         {tableKey(table)})) {
        return error;
    }
    return run(db, "SELECT registry_partition_replaced($1, $2::text[])",
               {tableKey(table), columnNameArray(table)});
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
    for (const char* function : {kReplaceRows, kIndexRows, kPartitionReplaced}) {
        if (auto error = run(db, function)) return error;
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
