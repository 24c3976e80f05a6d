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
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <future>
#include <mutex>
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

// work(first, end) for chunks [first, end) covering [0, rows), each result handed to take on
// the calling thread in row order as soon as it and those before it are made, while the
// chunks after it are still being made on other threads: for results the caller uses up as
// they come, such as the text of a file being written. The calling thread only takes (and
// tells reportProgress after each chunk taken); with one processor, rows too few, or no
// thread to be had, it makes each chunk and takes it in turn. What work or take throws is
// rethrown once the other threads have stopped.
template <class Work, class Take>
void inRowChunksInOrder(int rows, const Work& work, const Take& take) {
    using Made = decltype(work(0, 0));
    const std::size_t threads = rowChunkThreads();
    const int least = leastRowsPerChunk();
    if (threads < 2 || rows < 2 * least) {
        for (int first = 0; first < rows || first == 0; first += static_cast<int>(kProgressStep)) {
            const int end = std::min(rows, first + static_cast<int>(kProgressStep));
            take(work(first, end));
            if (end % static_cast<int>(kProgressStep) == 0 && end > 0) {
                reportProgress(static_cast<std::size_t>(end), static_cast<std::size_t>(rows));
            }
        }
        return;
    }
    // As inRowChunks cuts them, but none of more than kMostRowsInOrder rows: the first
    // result is taken the sooner.
    constexpr int kMostRowsInOrder = 1 << 16;
    const int chunks = static_cast<int>(std::min(
        static_cast<std::size_t>(rows / least),
        std::max(threads * 4, static_cast<std::size_t>(rows / kMostRowsInOrder))));
    const auto bounds = [&](int chunk) {
        return static_cast<int>(static_cast<long long>(rows) * chunk / chunks);
    };
    std::vector<std::optional<Made>> made(static_cast<std::size_t>(chunks));
    std::mutex mutex;
    std::condition_variable madeOne;
    std::exception_ptr failed;  // under mutex
    std::atomic<int> next{0};
    // Chunks are handed out in order, so that the one the calling thread waits for is always
    // the oldest being made.
    const auto makeOne = [&] {
        const int chunk = next.fetch_add(1);
        if (chunk >= chunks) return false;
        std::optional<Made> result;
        try {
            result.emplace(work(bounds(chunk), bounds(chunk + 1)));
        } catch (...) {
            next = chunks;
            const std::lock_guard lock(mutex);
            if (!failed) failed = std::current_exception();
            madeOne.notify_all();
            return false;
        }
        const std::lock_guard lock(mutex);
        made[static_cast<std::size_t>(chunk)] = std::move(result);
        madeOne.notify_all();
        return true;
    };
    std::vector<std::future<void>> helpers;
    try {
        for (std::size_t i = 1; i < std::min<std::size_t>(threads, chunks); ++i) {
            helpers.push_back(std::async(std::launch::async, [&] {
                while (makeOne()) {
                }
            }));
        }
    } catch (const std::system_error&) {
        // Fewer threads, or none: the calling thread makes what no helper does.
    }
    std::exception_ptr stopped;
    try {
        for (int chunk = 0; chunk < chunks; ++chunk) {
            std::optional<Made> result;
            if (helpers.empty()) {
                (void)makeOne();
            }
            {
                std::unique_lock lock(mutex);
                madeOne.wait(lock, [&] { return failed || made[static_cast<std::size_t>(chunk)]; });
                if (!made[static_cast<std::size_t>(chunk)]) std::rethrow_exception(failed);
                result = std::move(made[static_cast<std::size_t>(chunk)]);
                made[static_cast<std::size_t>(chunk)].reset();
            }
            take(std::move(*result));
            reportProgress(static_cast<std::size_t>(bounds(chunk + 1)),
                           static_cast<std::size_t>(rows));
        }
    } catch (...) {
        stopped = std::current_exception();
        next = chunks;  // the helpers stop after the chunk they hold
    }
    for (std::future<void>& helper : helpers) helper.get();  // makeOne keeps what it throws
    if (stopped) std::rethrow_exception(stopped);
}
