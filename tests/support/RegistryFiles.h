#pragma once

// Record bytes of the six table files, spelled out by hand rather than through the tables'
// formatters, so that a test of a referring table states its fixture as the file holds it.

#include <cstdint>
#include <fstream>
#include <string>

namespace registry_files {

inline const std::string kBreak = "\n<br/>\n";

inline std::string category(const std::string& id, const std::string& description) {
    return id + kBreak + description + kBreak;
}

inline std::string fuel(std::uint32_t energy, const std::string& name) {
    return std::to_string(energy) + "\n" + name + kBreak;
}

inline std::string model(const std::string& name, const std::string& make, const std::string& firm,
                         const std::string& categoryId, const std::string& fuelName) {
    return name + kBreak + make + kBreak + firm + kBreak + categoryId + kBreak + fuelName + kBreak;
}

inline std::string inspection(std::uint32_t number, bool admitted, const std::string& date) {
    return std::to_string(number) + (admitted ? " 1\n" : " 0\n") + date + kBreak;
}

inline std::string owner(std::uint32_t number, bool person, const std::string& name,
                         const std::string& address, const std::string& phone) {
    return std::to_string(number) + (person ? " 1\n" : " 0\n") + name + kBreak + address + kBreak +
           "\n" + phone + kBreak;
}

// Fields in file order: plate, inspection, model, owner.
inline std::string transport(const std::string& plate, const std::string& inspectionNumber,
                             const std::string& modelName, const std::string& ownerNumber) {
    return plate + kBreak + inspectionNumber + kBreak + modelName + kBreak + ownerNumber + kBreak;
}

// Writes bytes to the file name in the working directory, replacing it.
inline void writeTableFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A small registry in the working directory:
//   categories B, C (identifier "Light truck" too, stored with a run of blanks);
//   fuels Diesel, Petrol, "Bio diesel" (stored with a run of blanks);
//   models "Sedan X" (B, Petrol), M1 (B, Diesel), "Hauler" (C, Diesel);
//   inspections 4, 9; owners 17, 4294967295.
// The vehicles file is left alone.
inline void writeSmallRegistry() {
    writeTableFile("categories.txt", category("B", "Passenger cars") + category("C", "Trucks") +
                                         category("Light   truck", "Vans"));
    writeTableFile("fuels.txt", fuel(42600000, "Diesel") + fuel(44000000, "Petrol") +
                                    fuel(37000000, "Bio   diesel"));
    writeTableFile("models.txt", model("Sedan X", "Alpha", "Beta Motors", "B", "Petrol") +
                                     model("M1", "Alpha", "Beta Motors", "B", "Diesel") +
                                     model("Hauler", "Gamma", "Delta Works", "C", "Diesel"));
    writeTableFile("inspections.txt",
                   inspection(4, true, "12.03.2024") + inspection(9, false, "01.02.2023"));
    writeTableFile("owners.txt", owner(17, true, "Test Owner", "12 Main Street", "555 0102") +
                                     owner(4294967295u, false, "Big Fleet", "Depot 1", ""));
}

}  // namespace registry_files
