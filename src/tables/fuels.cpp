#include "tables/fuels.h"

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/TableProtocol.h"

Fuel::Fuel(const TStringGrid& grid, int row)
    : name(grid.Cells(FuelTable::Name, row)),
      energy(cellNumber(grid.Cells(FuelTable::Energy, row))) {}

Fuel::Fuel(AnsiString name_, std::uint32_t energy_) : name(std::move(name_)), energy(energy_) {}

std::unique_ptr<Fuel> readFuel(RecordStream& in) {
    std::uint32_t energy = 0;
    in.extractNumber(energy);
    if (atEnd(in)) return nullptr;
    AnsiString name = readField(in);
    return std::make_unique<Fuel>(std::move(name), energy);
}

AnsiString formatFuel(const Fuel& fuel) {
    return AnsiString(fuel.energy) + "\n" + Trim(fuel.name) + kFieldBreak;
}

RowFault checkFuel(const Fuel& fuel) { return textFault(fuel.name, FuelTable::Name, true); }

void FuelTable::show(const Fuel& fuel, TStringGrid& grid, int row) {
    grid.setCells(Name, row, fuel.name);
    grid.setCells(Energy, row, showNumber(fuel.energy));
}
const AnsiString& FuelTable::keyOf(const Fuel& fuel) { return fuel.name; }
template const TableInfo* tableInfoOf<FuelTable>();

void loadFuels(TStringGrid& grid) { loadTable<FuelTable>(grid); }

bool saveFuels(const TStringGrid& grid) { return saveTable<FuelTable>(grid); }

std::unique_ptr<Fuel> findFuel(AnsiString key) { return findRecord<FuelTable>(key); }
