#include "tables/fuels.h"

#include <array>

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/TableProtocol.h"

Fuel::Fuel(const TStringGrid& grid, int row)
    : name(grid.Cells(0, row)), energy(cellNumber(grid.Cells(1, row))) {}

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

RowFault checkFuel(const Fuel& fuel) { return textFault(fuel.name, 0, true); }

namespace {

struct FuelTable {
    using Record = Fuel;
    using Key = AnsiString;
    static constexpr const char* kFile = "fuels.txt";
    static constexpr int kColumns = 2;
    static constexpr std::array<const char*, 0> kReferences{};

    static std::unique_ptr<Fuel> read(RecordStream& in) { return readFuel(in); }
    static AnsiString format(const Fuel& fuel) { return formatFuel(fuel); }
    static RowFault check(const Fuel& fuel) { return checkFuel(fuel); }
    static void show(const Fuel& fuel, TStringGrid& grid, int row) {
        grid.setCells(0, row, fuel.name);
        grid.setCells(1, row, showNumber(fuel.energy));
    }
    static const AnsiString& keyOf(const Fuel& fuel) { return fuel.name; }
    static std::optional<AnsiString> prepareKey(const AnsiString& key) { return key; }
};

}  // namespace

void loadFuels(TStringGrid& grid) { loadTable<FuelTable>(grid); }

bool saveFuels(const TStringGrid& grid) { return saveTable<FuelTable>(grid); }

std::unique_ptr<Fuel> findFuel(AnsiString key) { return findRecord<FuelTable>(key); }
