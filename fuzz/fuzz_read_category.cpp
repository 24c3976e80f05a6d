// Feeds arbitrary bytes to the categories table as its file "categories.txt".

#include "FuzzSupport.h"
#include "tables/categories.h"

REGISTRY_TABLE_FUZZ_TARGET(CategoryTable)
