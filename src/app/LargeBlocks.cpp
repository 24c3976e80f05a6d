#include "app/LargeBlocks.h"

#include <malloc.h>

void mapLargeBlocksApart() {
    constexpr int kLeastMappedBytes = 1 << 20;
    // Setting the bound stops it moving; a failure leaves the allocator as it was.
    (void)::mallopt(M_MMAP_THRESHOLD, kLeastMappedBytes);
    constexpr int kMostArenas = 4;
    (void)::mallopt(M_ARENA_MAX, kMostArenas);
}
