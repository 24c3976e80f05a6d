/*
 * Checks that inRowChunksInOrder cuts a number of rows into half-open ranges, passes each to a
 * work function and hands the results to a take function in row order. One test records the ranges
 * and checks that they join up from 0 to the row count; the other throws from either function and
 * expects the exception at the caller. SmallRowChunks shrinks the chunks so that few rows still
 * make many of them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "storage/RowChunks.h"
#include "storage/RowChunksTesting.h"

namespace {

using Chunk = std::pair<int, int>;

// The chunks taken, in the order taken, of rows cut as SmallRowChunks cuts them (none: as the
// program cuts them).
std::vector<Chunk> takenInOrder(int rows, int small) {
    std::vector<Chunk> taken;
    // Appends without a lock, which relies on take not running on two threads at once.
    const auto take = [&](Chunk chunk) { taken.push_back(chunk); };
    const auto work = [](int first, int end) { return Chunk{first, end}; };
    if (small > 0) {
        // The setting belongs to this object, so the call has to be made inside the block, while
        // it lives.
        const SmallRowChunks chunks(small);
        inRowChunksInOrder(rows, work, take);
    } else {
        inRowChunksInOrder(rows, work, take);
    }
    return taken;
}

TEST(RowChunksTest, ChunksTakenInOrderCoverEveryRowOnce) {
    struct Case {
        int rows;
        int small;  // 0: the program's own chunks
    };
    // Zero rows must still give a chunk, the empty {0, 0}, or the first check below fails.
    for (const Case c : {Case{0, 0}, Case{5, 0}, Case{100000, 0}, Case{1, 1}, Case{2, 1},
                         Case{10, 1}, Case{1000, 7}, Case{100000, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, chunks of " << c.small);
        const std::vector<Chunk> taken = takenInOrder(c.rows, c.small);
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken.front().first, 0);
        for (std::size_t i = 1; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].first, taken[i - 1].second) << "chunk " << i;
        }
        EXPECT_EQ(taken.back().second, c.rows);
    }
}

TEST(RowChunksTest, WhatWorkOrTakeThrowsComesOutAfterTheThreadsStop) {
    const SmallRowChunks small(1);
    int taken = 0;
    EXPECT_THROW(inRowChunksInOrder(
                     100,
                     [](int first, int) {
                         // With one row to a chunk, the chunks from 50 on have no result to take,
                         // so the count must fall short of 100.
                         if (first >= 50) throw std::runtime_error("work");
                         return first;
                     },
                     [&](int) { ++taken; }),
                 std::runtime_error);
    EXPECT_LT(taken, 100);
    taken = 0;
    EXPECT_THROW(inRowChunksInOrder(
                     100, [](int first, int) { return first; },
                     [&](int first) {
                         if (first > 0) throw std::logic_error("take");
                         ++taken;
                     }),
                 std::logic_error);
    // Row 0 is counted; row 1 throws before the increment.
    EXPECT_EQ(taken, 1);
}

}  // namespace
