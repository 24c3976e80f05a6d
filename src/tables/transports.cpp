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
    AnsiString plate = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString inspectionNumber = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString modelName = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString ownerNumber = readField(in);
    return std::make_unique<Transport>(std::move(plate), std::move(modelName),
                                       std::move(inspectionNumber), std::move(ownerNumber));
}

namespace {
AnsiString inspectionKey(const Transport& transport) {
    return transport.inspection ? showNumber(transport.inspection->Number()) : AnsiString();
}
AnsiString modelKey(const Transport& transport) {
    return transport.model ? transport.model->TrimmedName() : AnsiString();
}
AnsiString ownerKey(const Transport& transport) {
    return transport.owner ? showNumber(transport.owner->Number()) : AnsiString();
}
}  // namespace

AnsiString formatTransport(const Transport& transport) {
    return Trim(transport.plate) + kFieldBreak + inspectionKey(transport) + kFieldBreak +
           modelKey(transport) + kFieldBreak + ownerKey(transport) + kFieldBreak;
}

RowFault checkTransport(const Transport& transport) {
    return firstFault(
        {textFault(transport.plate, TransportTable::Plate, true),
         unresolvedFault(transport.inspection.get(), TransportTable::InspectionNumber),
         unresolvedFault(transport.model.get(), TransportTable::ModelName),
         unresolvedFault(transport.owner.get(), TransportTable::OwnerNumber)});
}

void TransportTable::show(const Transport& transport, TStringGrid& grid, int row) {
    grid.setCells(Plate, row, transport.plate);
    grid.setCells(InspectionNumber, row, inspectionKey(transport));
    grid.setCells(ModelName, row, modelKey(transport));
    grid.setCells(OwnerNumber, row, ownerKey(transport));
}
template const TableInfo* tableInfoOf<TransportTable>();

void loadTransports(TStringGrid& grid) { loadTable<TransportTable>(grid); }

bool saveTransports(const TStringGrid& grid) { return saveTable<TransportTable>(grid); }
