/*
 * Ties Fuel to the shared table templates: reading, formatting, checking, loading, saving and
 * finding forward to them with FuelTable, whose columns, members and layout decide the result.
 */
#include "tables/fuels.h"

#include "storage/TableProtocol.h"

Fuel::Fuel(const TStringGrid& grid, int row) { fillFromRow<FuelTable>(*this, grid, row); }

Fuel::Fuel(AnsiString name_, std::uint32_t energy_) : name(std::move(name_)), energy(energy_) {}

std::unique_ptr<Fuel> readFuel(RecordStream& in) { return readRecord<FuelTable>(in); }

AnsiString formatFuel(const Fuel& fuel) { return formatRecord<FuelTable>(fuel); }

RowFault checkFuel(const Fuel& fuel) { return checkRecord<FuelTable>(fuel); }

// Emits this instantiation here so that other source files can link to it.
template const TableInfo* tableInfoOf<FuelTable>();

void loadFuels(TStringGrid& grid) { loadTable<FuelTable>(grid); }

bool saveFuels(const TStringGrid& grid) { return saveTable<FuelTable>(grid); }

std::unique_ptr<Fuel> findFuel(AnsiString key) { return findRecord<FuelTable>(key); }
