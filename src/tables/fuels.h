#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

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
    // Name as it stands; energy by the cell number rule (0 when the cell is not a number).
    Fuel(const TStringGrid& grid, int row);
    Fuel(AnsiString name, std::uint32_t energy);

    AnsiString name;
    std::uint32_t energy;
};

// The next record (the energy line, then the name), or nullptr when the end was met after
// the energy or the energy position holds no number.
std::unique_ptr<Fuel> readFuel(RecordStream& in);

// The energy and a line feed, then the trimmed name and the field break.
AnsiString formatFuel(const Fuel& fuel);

// The validity rule: a non-blank name that the file can hold.
RowFault checkFuel(const Fuel& fuel);

// The table as the protocols, the window and the tools see it.
struct FuelTable {
    using Record = Fuel;
    enum Column : int { Name, Energy };
    static constexpr const char* kFile = "fuels.txt";
    static constexpr std::array<ColumnSpec, 2> kColumns{{
        keyTextColumn("name"),
        numberColumn("energy"),
    }};

    static constexpr auto read = readFuel;
    static constexpr auto format = formatFuel;
    static constexpr auto check = checkFuel;
    static void show(const Fuel& record, TStringGrid& grid, int row);
    using Key = AnsiString;
    static const AnsiString& keyOf(const Fuel& record);
    static constexpr auto prepareKey = exactTextKey;
    static AnsiString referredAs(const AnsiString& key) { return key; }
    static AnsiString detailOf(const Fuel& record) { return showNumber(record.energy); }
};

void loadFuels(TStringGrid& grid);
// Returns true if "fuels.txt" was rewritten.
bool saveFuels(const TStringGrid& grid);

// The first fuel whose name equals the key exactly (untrimmed, byte for byte); nullptr if none.
std::unique_ptr<Fuel> findFuel(AnsiString key);
