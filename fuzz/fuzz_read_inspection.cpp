// Feeds arbitrary bytes to the inspections table as its file "inspections.txt".

#include "FuzzSupport.h"
#include "tables/inspections.h"

REGISTRY_TABLE_FUZZ_TARGET(InspectionTable)
