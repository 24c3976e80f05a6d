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
// registry_check_writer(table): refuses a name that is no registry table, and a session user
// who may not both insert and delete its rows, before a save's functions change it as the
// schema's owner.
constexpr const char* kCheckWriter = R"sql(
CREATE OR REPLACE FUNCTION registry_check_writer(tbl text)
RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $body$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM registry_tables WHERE name = tbl) THEN
        RAISE EXCEPTION 'no registry table %', tbl;
    END IF;
    IF NOT (has_table_privilege(session_user, format('%I', tbl), 'INSERT')
            AND has_table_privilege(session_user, format('%I', tbl), 'DELETE')) THEN
        RAISE EXCEPTION 'permission denied for table %', tbl USING ERRCODE = '42501';
    END IF;
END
$body$)sql";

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
    PERFORM registry_check_writer(tbl);
    EXECUTE format('ALTER TABLE %I RENAME TO %I', tbl, kept_name);
    EXECUTE format('ALTER INDEX IF EXISTS %I RENAME TO %I', tbl || '_pkey', kept_name || '_pkey');
    EXECUTE format('ALTER TABLE %I ADD COLUMN version bigint NOT NULL DEFAULT %s',
                   kept_name, replaced);
    EXECUTE format('ALTER TABLE %I ATTACH PARTITION %I FOR VALUES IN (%s)',
                   tbl || '_replaced', kept_name, replaced);
    EXECUTE format('DROP TABLE IF EXISTS %I', tbl || '_replaced_' || (replaced - kept));
    DELETE FROM registry_changes WHERE name = tbl AND version <= replaced - kept;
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

// registry_change_rows(table, columns, replaced, kept, gone, added): a save that writes only
// the rows it changes keeps version replaced as those rows: the rows at the positions gone
// (replaced or left out) leave the table for the partition of that version, and
// registry_changes notes the positions the save adds, which that version did not have. The
// version replaced - kept goes. The caller then adds the rows changed and added by COPY.
constexpr const char* kChangeRows = R"sql(
CREATE OR REPLACE FUNCTION registry_change_rows(tbl text, columns text[], replaced bigint,
                                                kept integer, gone bigint[], added bigint[])
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $body$
DECLARE
    kept_name text := tbl || '_replaced_' || replaced;
    list text := 'position';
    column_name text;
BEGIN
    PERFORM registry_check_writer(tbl);
    FOREACH column_name IN ARRAY columns LOOP
        list := list || format(', %I', column_name);
    END LOOP;
    EXECUTE format('CREATE TABLE %I PARTITION OF %I FOR VALUES IN (%s)',
                   kept_name, tbl || '_replaced', replaced);
    EXECUTE format('WITH gone AS (DELETE FROM %I WHERE position = ANY($1) RETURNING %s)'
                   ' INSERT INTO %I (version, %s) SELECT %s, %s FROM gone',
                   tbl, list, kept_name, list, replaced, list) USING gone;
    EXECUTE format('ALTER TABLE %I ADD PRIMARY KEY (position)', kept_name);
    INSERT INTO registry_changes (name, version, added) VALUES (tbl, replaced, added);
    EXECUTE format('DROP TABLE IF EXISTS %I', tbl || '_replaced_' || (replaced - kept));
    DELETE FROM registry_changes WHERE name = tbl AND version <= replaced - kept;
END
$body$)sql";

// registry_version_rows(table, columns, version): the rows of a kept version (or of the
// version the table is at), in position order, each as its position and its cells in the
// order of columns. A version kept whole is read as it is; one kept as its changes, from the
// next version kept whole (or the table) back through the changes of each version after it.
constexpr const char* kVersionRows = R"sql(
CREATE OR REPLACE FUNCTION registry_version_rows(tbl text, columns text[], wanted bigint)
RETURNS TABLE (kept_position bigint, kept_cells text[]) LANGUAGE plpgsql
SET search_path FROM CURRENT AS $body$
DECLARE
    cell_list text := '';
    column_name text;
    newest bigint;
    start bigint;
    step record;
BEGIN
    SELECT version INTO newest FROM registry_tables WHERE name = tbl;
    IF newest IS NULL THEN
        RAISE EXCEPTION 'no registry table %', tbl;
    END IF;
    IF wanted > newest OR (wanted < newest
            AND to_regclass(format('%I', tbl || '_replaced_' || wanted)) IS NULL) THEN
        RAISE EXCEPTION 'version % of % is not kept', wanted, tbl;
    END IF;
    FOREACH column_name IN ARRAY columns LOOP
        cell_list := cell_list || CASE WHEN cell_list = '' THEN '' ELSE ', ' END
                     || format('%I', column_name);
    END LOOP;
    SELECT coalesce(min(v), newest) INTO start FROM generate_series(wanted, newest - 1) v
        WHERE NOT EXISTS (SELECT 1 FROM registry_changes c WHERE c.name = tbl AND c.version = v);
    DROP TABLE IF EXISTS pg_temp.registry_version_work;
    EXECUTE format('CREATE TEMP TABLE registry_version_work ON COMMIT DROP AS'
                   ' SELECT position, ARRAY[%s] AS cells FROM %I', cell_list,
                   CASE WHEN start = newest THEN tbl ELSE tbl || '_replaced_' || start END);
    FOR step IN SELECT c.version, c.added FROM registry_changes c
                WHERE c.name = tbl AND c.version >= wanted AND c.version < start
                ORDER BY c.version DESC LOOP
        EXECUTE format('DELETE FROM pg_temp.registry_version_work w WHERE w.position = ANY($1)'
                       ' OR EXISTS (SELECT 1 FROM %I r WHERE r.position = w.position)',
                       tbl || '_replaced_' || step.version) USING step.added;
        EXECUTE format('INSERT INTO pg_temp.registry_version_work SELECT position, ARRAY[%s]'
                       ' FROM %I', cell_list, tbl || '_replaced_' || step.version);
    END LOOP;
    RETURN QUERY SELECT w.position, w.cells FROM pg_temp.registry_version_work w
                 ORDER BY w.position;
    DROP TABLE pg_temp.registry_version_work;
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
    if (auto error = run(db,
                         "CREATE TABLE IF NOT EXISTS registry_changes (name text NOT NULL,"
                         " version bigint NOT NULL, added bigint[] NOT NULL,"
                         " PRIMARY KEY (name, version))")) {
        return error;
    }
    for (const char* function :
         {kCheckWriter, kReplaceRows, kChangeRows, kVersionRows, kIndexRows, kPartitionReplaced}) {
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
