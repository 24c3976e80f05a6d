/*
 * Hands InspectionTable to the shared table templates, which do the grid, file and lookup work
 * from its columns, members and layout.
 */
#include "tables/inspections.h"

#include "storage/TableProtocol.h"

Inspection::Inspection(const TStringGrid& grid, int row) {
    fillFromRow<InspectionTable>(*this, grid, row);
}

// Takes values in column order; in the file, number and admitted share the record's first line and
// the date follows.
Inspection::Inspection(std::uint32_t number_, AnsiString passedOn_, bool admitted_)
    : number(number_), passedOn(std::move(passedOn_)), admitted(admitted_) {}

std::unique_ptr<Inspection> readInspection(RecordStream& in) {
    return readRecord<InspectionTable>(in);
}

AnsiString formatInspection(const Inspection& inspection) {
    return formatRecord<InspectionTable>(inspection);
}

RowFault checkInspection(const Inspection& inspection) {
    return checkRecord<InspectionTable>(inspection);
}

template const TableInfo* tableInfoOf<InspectionTable>();

void loadInspections(TStringGrid& grid) { loadTable<InspectionTable>(grid); }

bool saveInspections(const TStringGrid& grid) { return saveTable<InspectionTable>(grid); }

// The text key becomes a std::uint32_t through parseNumber, so matching is by value, not by
// spelling.
std::unique_ptr<Inspection> findInspection(AnsiString key) {
    return findRecord<InspectionTable>(key);
}
