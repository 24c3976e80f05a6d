#include "storage/LargePages.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {
constexpr std::size_t kLargePage = std::size_t{2} << 20;
// Below this a block is not worth a large page: rounding it up would waste too much of it.
constexpr std::size_t kLeastBytes = std::size_t{4} << 20;

std::size_t roundedUp(std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}
}  // namespace

void* allocateLargePaged(std::size_t bytes) {
    if (bytes < kLeastBytes) return ::operator new(bytes);
    void* room = std::aligned_alloc(kLargePage, roundedUp(bytes));
    if (room == nullptr) throw std::bad_alloc();
    // Only advice: where the system has no large pages the room has small ones.
    (void)::madvise(room, roundedUp(bytes), MADV_HUGEPAGE);
    return room;
}

void freeLargePaged(void* room, std::size_t bytes) noexcept {
    if (bytes < kLeastBytes) {
        ::operator delete(room);
    } else {
        std::free(room);
    }
}
