// Feeds arbitrary bytes to the owners table as its file "owners.txt".

#include "FuzzSupport.h"
#include "tables/owners.h"

REGISTRY_TABLE_FUZZ_TARGET(OwnerTable)
