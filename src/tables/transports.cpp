/*
 * Builds vehicles that own the model, inspection and owner found at construction, and runs their
 * table through the shared templates with TransportTable.
 */
#include "tables/transports.h"

#include "storage/TableProtocol.h"

Transport::Transport(const TStringGrid& grid, int row) {
    fillFromRow<TransportTable>(*this, grid, row);
}

// All four parameters are AnsiString, so swapping the model and inspection keys still compiles but
// searches the wrong tables. A model found here brings its own category and fuel.
Transport::Transport(AnsiString plate_, AnsiString modelName, AnsiString inspectionNumber,
                     AnsiString ownerNumber)
    : plate(std::move(plate_)),
      model(findModel(std::move(modelName))),
      inspection(findInspection(std::move(inspectionNumber))),
      owner(findOwner(std::move(ownerNumber))) {}

std::unique_ptr<Transport> readTransport(RecordStream& in) {
    return readRecord<TransportTable>(in);
}

AnsiString formatTransport(const Transport& transport) {
    return formatRecord<TransportTable>(transport);
}

RowFault checkTransport(const Transport& transport) {
    return checkRecord<TransportTable>(transport);
}

template const TableInfo* tableInfoOf<TransportTable>();

void loadTransports(TStringGrid& grid) { loadTable<TransportTable>(grid); }

bool saveTransports(const TStringGrid& grid) { return saveTable<TransportTable>(grid); }
