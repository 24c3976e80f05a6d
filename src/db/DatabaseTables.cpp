#include <array>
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

std::optional<std::int64_t> copyPosition(std::string_view field) {
    std::int64_t position = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), position);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return position;
}

LoadOutcome loadFailure(const ServerError& error) {
    LoadOutcome outcome;
    outcome.status = LoadOutcome::Status::ServerFailure;
    outcome.serverMessage = error.message;
    return outcome;
}

SaveOutcome saveFailure(const ServerError& error) {
    SaveOutcome outcome;
    outcome.status = error.notPermitted()   ? SaveOutcome::Status::NotPermitted
                     : error.lockTimedOut() ? SaveOutcome::Status::Locked
                                            : SaveOutcome::Status::ServerFailure;
    outcome.serverMessage = error.message;
    return outcome;
}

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
    if constexpr (KeyedTableDescriptor<Table>) {
        table.keyIndex = database_detail::readKeyIndex<Table>;
    }
    return table;
}

}  // namespace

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
