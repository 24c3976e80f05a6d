#include "tables/transports.h"

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/TableProtocol.h"

Transport::Transport(const TStringGrid& grid, int row)
    : plate(grid.Cells(TransportTable::Plate, row)),
      model(findModel(grid.Cells(TransportTable::ModelName, row))),
      inspection(findInspection(grid.Cells(TransportTable::InspectionNumber, row))),
      owner(findOwner(grid.Cells(TransportTable::OwnerNumber, row))) {}

Transport::Transport(AnsiString plate_, AnsiString modelName, AnsiString inspectionNumber,
                     AnsiString ownerNumber)
    : plate(std::move(plate_)),
      model(findModel(std::move(modelName))),
      inspection(findInspection(std::move(inspectionNumber))),
      owner(findOwner(std::move(ownerNumber))) {}

std::unique_ptr<Transport> readTransport(RecordStream& in) {
    std::optional<TransportTable::Fields> fields = readFields<4>(in);
    if (!fields) return nullptr;
    auto& [plate, inspectionNumber, modelName, ownerNumber] = *fields;
    return std::make_unique<Transport>(std::move(plate), std::move(modelName),
                                       std::move(inspectionNumber), std::move(ownerNumber));
}

namespace {
// The vehicle as its rules see it: each reference as a vehicle row shows it.
ResolvedRow<4> resolvedOf(const Transport& transport) {
    ResolvedRow<4> row{{transport.plate}, {}};
    resolveWith<InspectionTable>(row, TransportTable::InspectionNumber, transport.inspection.get());
    resolveWith<ModelTable>(row, TransportTable::ModelName, transport.model.get());
    resolveWith<OwnerTable>(row, TransportTable::OwnerNumber, transport.owner.get());
    return row;
}
}  // namespace

AnsiString formatTransport(const Transport& transport) {
    return formattedResolved<TransportTable>(resolvedOf(transport));
}

RowFault checkTransport(const Transport& transport) {
    return TransportTable::checkResolved(resolvedOf(transport));
}

void TransportTable::show(const Transport& transport, TStringGrid& grid, int row) {
    showResolved(resolvedOf(transport), grid, row);
}

RowFault TransportTable::checkResolved(const ResolvedRow<4>& row) {
    return firstFault({textFault(row.cells[Plate], Plate, true),
                       unresolvedFault(row.resolved[InspectionNumber], InspectionNumber),
                       unresolvedFault(row.resolved[ModelName], ModelName),
                       unresolvedFault(row.resolved[OwnerNumber], OwnerNumber)});
}

void TransportTable::formatResolved(const ResolvedRow<4>& row, std::string& out) {
    (out += Trim(row.cells[Plate]).str()) += kFieldBreak;
    for (const int col : {InspectionNumber, ModelName, OwnerNumber}) {
        (out += row.cells[col].str()) += kFieldBreak;
    }
}
template const TableInfo* tableInfoOf<TransportTable>();

void loadTransports(TStringGrid& grid) { loadTable<TransportTable>(grid); }

bool saveTransports(const TStringGrid& grid) { return saveTable<TransportTable>(grid); }
