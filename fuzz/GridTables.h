#pragma once

// The tables whose grids fuzz_save_grid saves. The target picks one by the last byte of its
// input (FuzzedDataProvider takes integers from the end): that byte's value modulo their count.

#include <array>

#include "storage/TableProtocol.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace fuzz {

inline const std::array<const TableInfo*, 6> kGridTables{
    tableInfoOf<CategoryTable>(), tableInfoOf<FuelTable>(),  tableInfoOf<InspectionTable>(),
    tableInfoOf<OwnerTable>(),    tableInfoOf<ModelTable>(), tableInfoOf<TransportTable>(),
};

}  // namespace fuzz
