// Room for large hash tables: blocks of every size hold what is put into them, and a key set
// placed there finds its keys as one in ordinary room does.

#include <absl/container/flat_hash_map.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "storage/LargePages.h"

namespace {

TEST(LargePagesTest, BlocksOfEverySizeHoldTheirBytes) {
    constexpr std::size_t kMegabyte = std::size_t{1} << 20;
    // Below and at the bound of large pages, and one not a whole number of them.
    for (const std::size_t bytes :
         {std::size_t{1}, 4 * kMegabyte - 1, 4 * kMegabyte, 9 * kMegabyte + 1}) {
        SCOPED_TRACE(bytes);
        auto* room = static_cast<unsigned char*>(allocateLargePaged(bytes));
        ASSERT_NE(room, nullptr);
        std::memset(room, 0xA5, bytes);
        EXPECT_EQ(room[0], 0xA5);
        EXPECT_EQ(room[bytes - 1], 0xA5);
        freeLargePaged(room, bytes);
    }
}

TEST(LargePagesTest, KeySetInLargePagesFindsItsKeys) {
    using Map =
        absl::flat_hash_map<std::uint32_t, std::uint32_t,
                            absl::flat_hash_map<std::uint32_t, std::uint32_t>::hasher,
                            absl::flat_hash_map<std::uint32_t, std::uint32_t>::key_equal,
                            LargePagedAllocator<std::pair<const std::uint32_t, std::uint32_t>>>;
    Map keys;
    constexpr std::uint32_t kKeys = 1u << 20;  // room of several megabytes
    keys.reserve(kKeys);
    for (std::uint32_t key = 0; key < kKeys; ++key) keys.emplace(key * 7, key);
    // Grown past what was reserved: the room is given back and taken anew.
    for (std::uint32_t key = kKeys; key < 2 * kKeys; ++key) keys.emplace(key * 7, key);
    EXPECT_EQ(keys.size(), 2 * kKeys);
    for (const std::uint32_t key : {0u, 1u, kKeys - 1, kKeys, 2 * kKeys - 1}) {
        const auto found = keys.find(key * 7);
        ASSERT_NE(found, keys.end()) << key;
        EXPECT_EQ(found->second, key);
    }
    EXPECT_EQ(keys.find(3), keys.end());
}

}  // namespace
