// Feeds arbitrary bytes to the fuels table as its file "fuels.txt".

#include "FuzzSupport.h"
#include "tables/fuels.h"

REGISTRY_TABLE_FUZZ_TARGET(FuelTable)
