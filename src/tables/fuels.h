#pragma once

#include <cstdint>
#include <memory>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"

// The fuels table, "fuels.txt": a name, the key by which models refer to a fuel, and the
// combustion energy in J/kg. Columns: 0 name, 1 energy.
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

void loadFuels(TStringGrid& grid);
// Returns true if "fuels.txt" was rewritten.
bool saveFuels(const TStringGrid& grid);

// The first fuel whose name equals the key exactly (untrimmed, byte for byte); nullptr if none.
std::unique_ptr<Fuel> findFuel(AnsiString key);
