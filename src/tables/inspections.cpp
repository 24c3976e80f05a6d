#include "tables/inspections.h"

#include <array>

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/TableProtocol.h"

Inspection::Inspection(const TStringGrid& grid, int row)
    : number(cellNumber(grid.Cells(0, row))),
      passedOn(grid.Cells(1, row)),
      admitted(cellFlag(grid.Cells(2, row))) {}

Inspection::Inspection(std::uint32_t number_, AnsiString passedOn_, bool admitted_)
    : number(number_), passedOn(std::move(passedOn_)), admitted(admitted_) {}

std::unique_ptr<Inspection> readInspection(RecordStream& in) {
    std::uint32_t number = 0;
    bool admitted = false;
    if (!readNumberLine(in, number, admitted)) return nullptr;
    AnsiString passedOn = readField(in);
    return std::make_unique<Inspection>(number, std::move(passedOn), admitted);
}

AnsiString formatInspection(const Inspection& inspection) {
    return formatNumberLine(inspection.number, inspection.admitted) + Trim(inspection.passedOn) +
           kFieldBreak;
}

RowFault checkInspection(const Inspection& inspection) {
    return firstFault({zeroFault(inspection.number, 0), textFault(inspection.passedOn, 1, true)});
}

namespace {

struct InspectionTable {
    using Record = Inspection;
    using Key = std::uint32_t;
    static constexpr const char* kFile = "inspections.txt";
    static constexpr int kColumns = 3;
    static constexpr std::array<const char*, 0> kReferences{};

    static std::unique_ptr<Inspection> read(RecordStream& in) { return readInspection(in); }
    static AnsiString format(const Inspection& inspection) { return formatInspection(inspection); }
    static RowFault check(const Inspection& inspection) { return checkInspection(inspection); }
    static void show(const Inspection& inspection, TStringGrid& grid, int row) {
        grid.setCells(0, row, showNumber(inspection.number));
        grid.setCells(1, row, inspection.passedOn);
        grid.setCells(2, row, showFlag(inspection.admitted));
    }
    static std::uint32_t keyOf(const Inspection& inspection) { return inspection.number; }
    static std::optional<std::uint32_t> prepareKey(const AnsiString& key) {
        return parseNumber(key);
    }
};

}  // namespace

void loadInspections(TStringGrid& grid) { loadTable<InspectionTable>(grid); }

bool saveInspections(const TStringGrid& grid) { return saveTable<InspectionTable>(grid); }

std::unique_ptr<Inspection> findInspection(AnsiString key) {
    return findRecord<InspectionTable>(key);
}
