#pragma once

// Table files for tests: fixtures written from rows through the tables' descriptors, and the
// record bytes spelled out by hand, for what a test expects a save to write (and for files
// that are damaged on purpose) independently of the formatter.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "storage/TableRow.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace registry_files {

inline const std::string kBreak = "\n<br/>\n";

// The record bytes by hand. Each states its table's layout; a column added to the table
// stops the build here until the bytes have it too.
static_assert(columnCount<CategoryTable>() == 2, "registry_files::category: add the new column");
inline std::string category(const std::string& id, const std::string& description) {
    return id + kBreak + description + kBreak;
}

static_assert(columnCount<FuelTable>() == 2, "registry_files::fuel: add the new column");
inline std::string fuel(std::uint32_t energy, const std::string& name) {
    return std::to_string(energy) + "\n" + name + kBreak;
}

static_assert(columnCount<ModelTable>() == 5, "registry_files::model: add the new column");
inline std::string model(const std::string& name, const std::string& make, const std::string& firm,
                         const std::string& categoryId, const std::string& fuelName) {
    return name + kBreak + make + kBreak + firm + kBreak + categoryId + kBreak + fuelName + kBreak;
}

static_assert(columnCount<InspectionTable>() == 3,
              "registry_files::inspection: add the new column");
inline std::string inspection(std::uint32_t number, bool admitted, const std::string& date) {
    return std::to_string(number) + (admitted ? " 1\n" : " 0\n") + date + kBreak;
}

static_assert(columnCount<OwnerTable>() == 5, "registry_files::owner: add the new column");
inline std::string owner(std::uint32_t number, bool person, const std::string& name,
                         const std::string& address, const std::string& phone) {
    return std::to_string(number) + (person ? " 1\n" : " 0\n") + name + kBreak + address + kBreak +
           "\n" + phone + kBreak;
}

// Fields in file order: plate, inspection, model, owner.
static_assert(columnCount<TransportTable>() == 4, "registry_files::transport: add the new column");
inline std::string transport(const std::string& plate, const std::string& inspectionNumber,
                             const std::string& modelName, const std::string& ownerNumber) {
    return plate + kBreak + inspectionNumber + kBreak + modelName + kBreak + ownerNumber + kBreak;
}

// Writes bytes to the file name in the working directory, replacing it.
inline void writeTableFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Writes the table's file in the working directory holding rows, as a save writes them
// (texts trimmed, numbers and flags by the cell rules, references as they stand).
template <TableDescriptor Table>
void writeRows(const std::vector<Row<Table>>& rows) {
    writeTableFile(Table::kFile, fileText<Table>(rows));
}

// A small registry in the working directory:
//   categories B, C (identifier "Light truck" too, stored with a run of blanks);
//   fuels Diesel, Petrol, "Bio diesel" (stored with a run of blanks);
//   models "Sedan X" (B, Petrol), M1 (B, Diesel), "Hauler" (C, Diesel);
//   inspections 4, 9; owners 17, 4294967295.
// The vehicles file is left alone.
inline void writeSmallRegistry() {
    writeRows<CategoryTable>({{"B", "Passenger cars"}, {"C", "Trucks"}, {"Light   truck", "Vans"}});
    writeRows<FuelTable>(
        {{"Diesel", "42600000"}, {"Petrol", "44000000"}, {"Bio   diesel", "37000000"}});
    writeRows<ModelTable>({{"Sedan X", "Alpha", "Beta Motors", "B", "Petrol"},
                           {"M1", "Alpha", "Beta Motors", "B", "Diesel"},
                           {"Hauler", "Gamma", "Delta Works", "C", "Diesel"}});
    writeRows<InspectionTable>({{"4", "12.03.2024", "1"}, {"9", "01.02.2023", "0"}});
    writeRows<OwnerTable>({{"17", "Test Owner", "12 Main Street", "555 0102", "1"},
                           {"4294967295", "Big Fleet", "Depot 1", "", "0"}});
}

}  // namespace registry_files
