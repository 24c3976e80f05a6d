/*
 * Sets the chunk size and thread count for inRowChunks, both overridden while a SmallRowChunks
 * object lives, and joins its helper threads.
 */
#include "storage/RowChunks.h"

#include <algorithm>

#include "storage/RowChunksTesting.h"
#include "storage/SplitReading.h"

namespace {
int gSmallRows = 0;  // in force while above 0
}  // namespace

int leastRowsPerChunk() { return gSmallRows > 0 ? gSmallRows : kLeastRowsPerChunk; }

// Three threads whatever the processor count, so small row counts can take the threaded path too.
std::size_t rowChunkThreads() { return gSmallRows > 0 ? 3 : readingThreads(); }

SmallRowChunks::SmallRowChunks(int rows) : previous_(gSmallRows) { gSmallRows = std::max(rows, 1); }

SmallRowChunks::~SmallRowChunks() { gSmallRows = previous_; }

void joinHelpers(std::vector<std::future<void>>& helpers, std::exception_ptr failed) {
    for (std::future<void>& helper : helpers) {
        try {
            helper.get();
        } catch (...) {
            // Later exceptions are dropped once one is held.
            if (!failed) failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
}
