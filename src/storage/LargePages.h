#pragma once

#include <cstddef>
#include <new>

// Room for a large hash table, in the system's large pages where it grants them: a lookup in
// a table of millions of keys lands on a page of its own each time, and with small pages the
// finding of the page costs as much as the reading of the key.
void* allocateLargePaged(std::size_t bytes);
void freeLargePaged(void* room, std::size_t bytes) noexcept;

// An allocator that gives blocks of a few megabytes and more from allocateLargePaged, and
// smaller ones as std::allocator does.
template <class T>
struct LargePagedAllocator {
    using value_type = T;
    LargePagedAllocator() = default;
    template <class U>
    LargePagedAllocator(const LargePagedAllocator<U>&) noexcept {}  // NOLINT: rebinding

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateLargePaged(n * sizeof(T)));
    }
    void deallocate(T* room, std::size_t n) noexcept { freeLargePaged(room, n * sizeof(T)); }

    template <class U>
    bool operator==(const LargePagedAllocator<U>&) const noexcept {
        return true;
    }
};
