// Feeds arbitrary bytes to the vehicles table as its file "transports.txt".

#include "FuzzSupport.h"
#include "tables/transports.h"

REGISTRY_TABLE_FUZZ_TARGET(TransportTable)
