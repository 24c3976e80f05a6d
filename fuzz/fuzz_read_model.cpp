// Feeds arbitrary bytes to the models table as its file "models.txt".

#include "FuzzSupport.h"
#include "tables/models.h"

REGISTRY_TABLE_FUZZ_TARGET(ModelTable)
