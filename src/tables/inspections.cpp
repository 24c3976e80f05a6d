#include "tables/inspections.h"

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/TableProtocol.h"

Inspection::Inspection(const TStringGrid& grid, int row)
    : number(cellNumber(grid.Cells(InspectionTable::Number, row))),
      passedOn(grid.Cells(InspectionTable::PassedOn, row)),
      admitted(cellFlag(grid.Cells(InspectionTable::Admitted, row))) {}

Inspection::Inspection(std::uint32_t number_, AnsiString passedOn_, bool admitted_)
    : number(number_), passedOn(std::move(passedOn_)), admitted(admitted_) {}

std::unique_ptr<Inspection> readInspection(RecordStream& in) {
    std::uint32_t number = 0;
    bool admitted = false;
    if (!readNumberLine(in, number, admitted)) return nullptr;
    AnsiString passedOn = readField(in);
    return std::make_unique<Inspection>(number, std::move(passedOn), admitted);
}

std::optional<KeyAndDetail<std::uint32_t>> InspectionTable::readKeyAndDetail(RecordStream& in) {
    KeyAndDetail<std::uint32_t> read;
    bool admitted = false;
    if (!readNumberLine(in, read.key, admitted)) return std::nullopt;
    read.detail = readField(in);  // the date
    return read;
}

AnsiString formatInspection(const Inspection& inspection) {
    return formatNumberLine(inspection.number, inspection.admitted) + Trim(inspection.passedOn) +
           kFieldBreak;
}

RowFault checkInspection(const Inspection& inspection) {
    return firstFault({zeroFault(inspection.number, InspectionTable::Number),
                       textFault(inspection.passedOn, InspectionTable::PassedOn, true)});
}

void InspectionTable::show(const Inspection& inspection, TStringGrid& grid, int row) {
    grid.setCells(Number, row, showNumber(inspection.number));
    grid.setCells(PassedOn, row, inspection.passedOn);
    grid.setCells(Admitted, row, showFlag(inspection.admitted));
}
std::uint32_t InspectionTable::keyOf(const Inspection& inspection) { return inspection.number; }
template const TableInfo* tableInfoOf<InspectionTable>();

void loadInspections(TStringGrid& grid) { loadTable<InspectionTable>(grid); }

bool saveInspections(const TStringGrid& grid) { return saveTable<InspectionTable>(grid); }

std::unique_ptr<Inspection> findInspection(AnsiString key) {
    return findRecord<InspectionTable>(key);
}
