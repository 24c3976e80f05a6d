#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

// How many records each table of a made-up registry holds.
struct RegistrySize {
    int vehicles;
    int models;
    int categories;
    int fuels;
    int inspections;
    int owners;
};

// The six table files, in the order categories, fuels, models, inspections, owners, vehicles.
inline constexpr std::array<const char*, 6> kRegistryFiles{
    CategoryTable::kFile,   FuelTable::kFile,  ModelTable::kFile,
    InspectionTable::kFile, OwnerTable::kFile, TransportTable::kFile};

// Writes the six files of a registry of the given size into dir, from seed: the same seed and
// size give the same bytes. Every reference resolves and every record is as the savers write
// it, so saving a loaded table gives its file back byte for byte. Keys are spread over the
// files in random order, so lookups do not all stop at the first records. Throws
// std::runtime_error if a file cannot be written. The large tables are made on a thread per
// processor and written as they are made, a few megabytes held at a time, so that a registry
// of ten million vehicles takes seconds; the bytes do not depend on the processors.
void writeRegistry(const std::filesystem::path& dir, const RegistrySize& size, std::uint32_t seed);

// The size in bytes of dir/name.
std::uint64_t fileBytes(const std::filesystem::path& dir, const std::string& name);
