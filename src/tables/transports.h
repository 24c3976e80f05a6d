#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"
#include "storage/TableDescriptor.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"

// The vehicles table, "transports.txt": the registration plate and the vehicle's model,
// inspection and owner. The references are resolved when a vehicle is built and the records
// found are owned by it; nothing refers to a vehicle, so the table has no finder.
// The columns follow the file order.
class Transport {
  public:
    Transport() = default;
    // The plate as it stands; cell 1 looked up with findInspection, cell 2 with findModel,
    // cell 3 with findOwner, each untrimmed.
    Transport(const TStringGrid& grid, int row);
    // Note the order: plate, model, inspection, owner (the file has plate, inspection, model,
    // owner). Resolves the three keys at once.
    Transport(AnsiString plate, AnsiString modelName, AnsiString inspectionNumber,
              AnsiString ownerNumber);
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    AnsiString plate;
    std::unique_ptr<Model> model;            // null: the model key did not resolve
    std::unique_ptr<Inspection> inspection;  // null: the inspection key did not resolve
    std::unique_ptr<Owner> owner;            // null: the owner key did not resolve
};

// The table's reader, formatter and validity rule, as TransportTable below declares them; what
// each does is said once, in RecordLayout.h.
// A reference that names no record is written as an empty field; a save never writes such a
// record, since the rule fails it.
std::unique_ptr<Transport> readTransport(RecordStream& in);
AnsiString formatTransport(const Transport& transport);
RowFault checkTransport(const Transport& transport);

// The table as the protocols, the window and the tools see it.
struct TransportTable {
    using Record = Transport;
    enum Column : int { Plate, InspectionNumber, ModelName, OwnerNumber };
    static constexpr const char* kFile = "transports.txt";
    static constexpr std::array kColumns{
        requiredTextColumn("plate", WINDOW_TEXT("Columns", "Гос. номер"), 100),
        referenceColumn<InspectionTable>(
            "inspection", WINDOW_TEXT("Columns", "Номер тех. талона"), 100,
            WINDOW_TEXT("Columns", "нет техосмотра с таким номером талона")),
        referenceColumn<ModelTable>(
            "model", WINDOW_TEXT("Columns", "Модель"), 100,
            WINDOW_TEXT("Columns", "нет модели с таким названием (важны регистр букв и пробелы)")),
        referenceColumn<OwnerTable>("owner", WINDOW_TEXT("Columns", "Номер владельца"), 100,
                                    WINDOW_TEXT("Columns", "нет владельца с таким номером")),
    };
    static constexpr std::tuple kMembers{&Transport::plate, &Transport::inspection,
                                         &Transport::model, &Transport::owner};
    static constexpr std::array kLayout{field(Plate), field(InspectionNumber), field(ModelName),
                                        field(OwnerNumber)};
};

void loadTransports(TStringGrid& grid);
// Returns true if "transports.txt" was rewritten. Does nothing and returns false when
// "models.txt", "inspections.txt" or "owners.txt" cannot be read.
bool saveTransports(const TStringGrid& grid);
