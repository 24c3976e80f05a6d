#include "tables/transports.h"

#include <array>

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/TableProtocol.h"

Transport::Transport(const TStringGrid& grid, int row)
    : plate(grid.Cells(0, row)),
      model(findModel(grid.Cells(2, row))),
      inspection(findInspection(grid.Cells(1, row))),
      owner(findOwner(grid.Cells(3, row))) {}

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
        {textFault(transport.plate, 0, true), unresolvedFault(transport.inspection.get(), 1),
         unresolvedFault(transport.model.get(), 2), unresolvedFault(transport.owner.get(), 3)});
}

namespace {

struct TransportTable {
    using Record = Transport;
    static constexpr const char* kFile = "transports.txt";
    static constexpr int kColumns = 4;
    static constexpr std::array<const char*, 3> kReferences{"models.txt", "inspections.txt",
                                                            "owners.txt"};

    static std::unique_ptr<Transport> read(RecordStream& in) { return readTransport(in); }
    static AnsiString format(const Transport& transport) { return formatTransport(transport); }
    static RowFault check(const Transport& transport) { return checkTransport(transport); }
    static void show(const Transport& transport, TStringGrid& grid, int row) {
        grid.setCells(0, row, transport.plate);
        grid.setCells(1, row, inspectionKey(transport));
        grid.setCells(2, row, modelKey(transport));
        grid.setCells(3, row, ownerKey(transport));
    }
};

}  // namespace

void loadTransports(TStringGrid& grid) { loadTable<TransportTable>(grid); }

bool saveTransports(const TStringGrid& grid) { return saveTable<TransportTable>(grid); }
