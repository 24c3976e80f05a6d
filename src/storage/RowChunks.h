#pragma once

// Work over many rows of a grid on several threads: the rows cut into chunks, each chunk's
// result made by whichever thread takes it, the results given back in row order. For work
// that only reads what is shared (the grid's cells, key indexes) and writes only its own
// result. With one processor, or rows too few to be worth a thread, the chunks run on the
// calling thread one after another.
//
// The calling thread takes chunks too, and after each one tells reportProgress how many rows
// are done (every kProgressStep rows, where it works alone), so that a long save still shows
// how far it is.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <vector>

#include "storage/Progress.h"

// Waits for every one of helpers, then rethrows failed if it is set, or else the first
// exception a helper threw: the calling thread's failure first, and no helper left running.
void joinHelpers(std::vector<std::future<void>>& helpers, std::exception_ptr failed);

// Rows below this many per chunk are not worth handing to another thread.
inline constexpr int kLeastRowsPerChunk = 16384;

// kLeastRowsPerChunk and readingThreads(), unless SmallRowChunks (RowChunksTesting.h) is in
// force.
int leastRowsPerChunk();
std::size_t rowChunkThreads();

// work(first, end) for chunks [first, end) covering [0, rows), in row order.
template <class Work>
auto inRowChunks(int rows, const Work& work) -> std::vector<decltype(work(0, 0))> {
    using Made = decltype(work(0, 0));
    std::vector<Made> results;
    const std::size_t threads = rowChunkThreads();
    const int least = leastRowsPerChunk();
    if (threads < 2 || rows < 2 * least) {
        // On this thread alone, a chunk per progress step, told as a plain loop tells it.
        for (int first = 0; first < rows || first == 0; first += static_cast<int>(kProgressStep)) {
            const int end = std::min(rows, first + static_cast<int>(kProgressStep));
            results.push_back(work(first, end));
            if (end % static_cast<int>(kProgressStep) == 0 && end > 0) {
                reportProgress(static_cast<std::size_t>(end), static_cast<std::size_t>(rows));
            }
        }
        return results;
    }
    // A few chunks per thread, so that a slow one holds up little at the end.
    const int chunks = static_cast<int>(
        std::min(static_cast<std::size_t>(rows / least), threads * 4));
    const auto bounds = [&](int chunk) {
        return static_cast<int>(static_cast<long long>(rows) * chunk / chunks);
    };
    std::vector<std::optional<Made>> made(static_cast<std::size_t>(chunks));
    std::atomic<int> next{0};
    std::atomic<int> rowsDone{0};
    const auto takeOne = [&] {
        const int chunk = next.fetch_add(1);
        if (chunk >= chunks) return false;
        const int first = bounds(chunk);
        const int end = bounds(chunk + 1);
        made[static_cast<std::size_t>(chunk)].emplace(work(first, end));
        rowsDone.fetch_add(end - first);
        return true;
    };
    std::vector<std::future<void>> helpers;
    std::exception_ptr failed;
    try {
        for (std::size_t i = 1; i < std::min<std::size_t>(threads, chunks); ++i) {
            helpers.push_back(std::async(std::launch::async, [&] {
                while (takeOne()) {
                }
            }));
        }
    } catch (const std::system_error&) {
        // No thread to be had: the calling thread does the rest.
    }
    try {
        while (takeOne()) {
            reportProgress(static_cast<std::size_t>(rowsDone.load()),
                           static_cast<std::size_t>(rows));
        }
    } catch (...) {
        failed = std::current_exception();
        next = chunks;  // the helpers stop after the chunk they hold
    }
    joinHelpers(helpers, failed);
    results.reserve(made.size());
    for (std::optional<Made>& result : made) results.push_back(std::move(*result));
    return results;
}
