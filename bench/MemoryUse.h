#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// How much memory a piece of work took and kept, as the process and its allocator see it.
struct MemoryGrowth {
    std::int64_t resident = 0;      // resident set after the work, less before it
    std::int64_t heapInUse = 0;     // bytes the allocator has handed out and not had back
    std::int64_t peakResident = 0;  // highest resident set during the work, less before it
};

// Runs work in a child process of its own, so that the figures are of that work alone and the
// peak is not an earlier one of this process. The work returns what it keeps (held while the
// figures are taken). ok is false if the child could not be run or failed.
struct MeasuredGrowth {
    bool ok = false;
    MemoryGrowth growth;
};
MeasuredGrowth measureInChild(const std::function<std::shared_ptr<void>()>& work);
