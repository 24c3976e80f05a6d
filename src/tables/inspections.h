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

// The technical inspections table, "inspections.txt": a coupon number, the key by which
// vehicles refer to an inspection, the date it was passed (free text) and whether the vehicle
// was admitted.
class Inspection {
  public:
    Inspection() = default;
    // Number by the cell number rule, date as it stands, admitted by the cell flag rule.
    Inspection(const TStringGrid& grid, int row);
    Inspection(std::uint32_t number, AnsiString passedOn, bool admitted);

    std::uint32_t Number() const { return number; }

    std::uint32_t number = 0;
    AnsiString passedOn;
    bool admitted = false;
};

// The table's reader, formatter and validity rule, as InspectionTable below declares them; what
// each does is said once, in RecordLayout.h.
std::unique_ptr<Inspection> readInspection(RecordStream& in);
AnsiString formatInspection(const Inspection& inspection);
RowFault checkInspection(const Inspection& inspection);

// The table as the protocols, the window and the tools see it.
struct InspectionTable {
    using Record = Inspection;
    enum Column : int { Number, PassedOn, Admitted };
    static constexpr const char* kFile = "inspections.txt";
    static constexpr std::array kColumns{
        keyNumberColumn("number", WINDOW_TEXT("Columns", "Номер талона"), 150),
        requiredTextColumn("passed on", WINDOW_TEXT("Columns", "Дата прохождения"), 150),
        flagColumn("admitted", WINDOW_TEXT("Columns", "Допуск к эксплуатации"), 150),
    };
    static constexpr std::tuple kMembers{&Inspection::number, &Inspection::passedOn,
                                         &Inspection::admitted};
    static constexpr std::array kLayout{numberLine(Number, Admitted), field(PassedOn)};

    using Key = std::uint32_t;
    static constexpr auto prepareKey = parseNumber;
    static AnsiString referredAs(std::uint32_t key) { return showNumber(key); }
    static constexpr int kDetailColumn = PassedOn;
};

template <>
struct TableOfRecord<Inspection> {
    using type = InspectionTable;
};

void loadInspections(TStringGrid& grid);
// Returns true if "inspections.txt" was rewritten.
bool saveInspections(const TStringGrid& grid);

// The first inspection whose number the key names (read as a number cell is, so "-1" and
// "4294967295" name the same number); nullptr if none or if the key is not a number.
std::unique_ptr<Inspection> findInspection(AnsiString key);
