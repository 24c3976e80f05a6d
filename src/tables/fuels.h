#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/CellRules.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"
#include "storage/TableDescriptor.h"

// The fuels table, "fuels.txt": a name, the key by which models refer to a fuel, and the
// combustion energy in J/kg.
class Fuel {
  public:
    Fuel() = default;
    // Name as it stands; energy by the cell number rule (0 when the cell is not a number).
    Fuel(const TStringGrid& grid, int row);
    Fuel(AnsiString name, std::uint32_t energy);

    AnsiString name;
    std::uint32_t energy = 0;
};

// The table's reader, formatter and validity rule, as FuelTable below declares them; what
// each does is said once, in RecordLayout.h.
std::unique_ptr<Fuel> readFuel(RecordStream& in);
AnsiString formatFuel(const Fuel& fuel);
RowFault checkFuel(const Fuel& fuel);

// The table as the protocols, the window and the tools see it.
struct FuelTable {
    using Record = Fuel;
    enum Column : int { Name, Energy };
    static constexpr const char* kFile = "fuels.txt";
    static constexpr std::array kColumns{
        keyTextColumn("name", WINDOW_TEXT("Columns", "Название"), 100),
        numberColumn("energy", WINDOW_TEXT("Columns", "Энергия сгорания, (Дж/кг)"), 150),
    };
    static constexpr std::tuple kMembers{&Fuel::name, &Fuel::energy};
    // The energy stands alone on the first line, before the name.
    static constexpr std::array kLayout{numberLine(Energy), field(Name)};

    using Key = AnsiString;
    static constexpr auto prepareKey = exactTextKey;
    static AnsiString referredAs(const AnsiString& key) { return key; }
    static constexpr int kDetailColumn = Energy;
};

template <>
struct TableOfRecord<Fuel> {
    using type = FuelTable;
};

void loadFuels(TStringGrid& grid);
// Returns true if "fuels.txt" was rewritten.
bool saveFuels(const TStringGrid& grid);

// The first fuel whose name equals the key exactly (untrimmed, byte for byte); nullptr if none.
std::unique_ptr<Fuel> findFuel(AnsiString key);
