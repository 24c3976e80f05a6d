#pragma once

// Reading one large table file on several threads at once, with exactly the records, in
// exactly the order, and the same end of reading as reading it from its start does.
//
// Where a record may begin depends on everything before it: a text field holds any words but
// a break word, a word that begins with '<' ends a field wherever it stands, a cut record
// shifts every field after it. So a split point is only a guess, and each guess is checked:
//   - The file is cut into chunks. In a file as the savers write it, a record ends with the
//     break word that ends its last field, so every record holds as many break words as its
//     layout has fields; counting the break words before each cut (in parallel) puts a guess
//     at the end of the break word that would end a record there.
//   - Each chunk is read by one of a thread per processor from its guess, in the good state,
//     as far as the first record that begins at or after the next chunk's guess; the thread
//     remembers where each of its records began.
//   - The calling thread takes the records in file order. A reading in the good state at a
//     position reads on alike, whoever runs it: where the reading taken so far stands at a
//     position where a chunk's reading stood (its start, or where one of its records began),
//     that chunk's records from there on are the ones reading on would give. Where no chunk's
//     reading stood there, the calling thread reads the next record itself and looks again.
// A wrong guess costs time, never a record.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "storage/Outcome.h"
#include "storage/Progress.h"
#include "storage/RecordStream.h"

// How many threads a reading may keep busy: one per processor (1: everything is read on the
// calling thread, as it always was).
std::size_t readingThreads();

// Whether reading files of this many bytes in all on threads of their own saves time: there is
// more than one processor and the files are large (or SmallChunks is in force).
bool worthThreads(std::size_t bytes);

// The bytes of bytes equal to byte, counted on a thread per processor where they are many.
std::size_t countByte(std::string_view bytes, char byte);

// work(first, end) for each of pieces cut from [0, size), in any order, on a thread per
// processor where size is large (a few megabytes a piece), else on the calling thread alone (one
// piece).
// Rethrows what a piece threw.
void inPieces(std::size_t size, const std::function<void(std::size_t, std::size_t)>& work);

// Whether a file of this many bytes, split for reading, is worth inserting its keys on several
// threads too (KeyShards.h): it is large (or SmallChunks is in force).
bool worthKeyThreads(std::size_t bytes);

// How many threads one split reading starts: readingThreads(), or a few while SmallChunks
// (SplitReadingTesting.h) is in force.
std::size_t splitReadingWorkers();

// Where reading stopped short of the end, if anything but whitespace is left from start, where
// the read that gave no record began. The record is taken to begin at its first byte that is
// not whitespace, since a reader leaves the line feed after a record's last field unread.
std::optional<ReadingStop> readingStopAt(const RecordStream& in, std::size_t start);

// Where the chunks of a split reading of bytes from from on begin, from itself first,
// ascending: one chunk alone (no split) when the bytes are few or there is one processor.
// fieldsPerRecord: the fields of a record's layout (0: never split).
std::vector<std::size_t> splitPoints(std::string_view bytes, std::size_t from,
                                     std::size_t fieldsPerRecord);

namespace split_detail {

// At most this many chunks of one reading are read ahead of the one being taken, it included,
// however many processors there are. A load waits on the thread that takes the records (rows
// put into the grid, keys into a set), which a few readers keep up with; more chunks ahead
// would only hold records (a key and a place cost 80 bytes of a 26-byte inspection record:
// a whole file of them read ahead held three times the file).
inline constexpr std::size_t kMostChunksAhead = 6;

// What one thread read of one chunk.
template <class Record>
struct Chunk {
    std::size_t begin = 0;
    std::vector<Record> records;
    std::vector<std::size_t> starts;  // where each record began
    std::size_t end = 0;              // where the reading stood after it, in the good state
    bool ended = false;               // the end test held: the reading ends in this chunk
    std::optional<ReadingStop> stop;  // where it ended early, if ended
};

// Reads in's records from begin in the good state until one would begin at or after limit, or
// the end test holds, exactly as the record loop of forEachRead reads them.
// chunk: one taken before, whose room is used again (its records are dropped here), or a new
// one.
template <class Record, class Read>
Chunk<Record> readChunk(const RecordStream& in, std::size_t begin, std::size_t limit,
                        const Read& read, Chunk<Record> chunk = {}) {
    chunk.records.clear();
    chunk.starts.clear();
    chunk.ended = false;
    chunk.stop.reset();
    chunk.begin = begin;
    RecordStream stream = in.resumedAt(begin);
    for (;;) {
        const std::size_t start = stream.position();
        if (start >= limit) {
            chunk.end = start;
            return chunk;
        }
        if (auto record = read(stream)) {
            chunk.starts.push_back(start);
            chunk.records.push_back(std::move(*record));
        } else if (atEnd(stream)) {
            chunk.ended = true;
            chunk.stop = readingStopAt(stream, start);
            return chunk;
        }
        if (atEnd(stream)) {
            chunk.ended = true;
            return chunk;
        }
    }
}

}  // namespace split_detail

// Reads the records of in from where it stands, as forEachRead does, in the chunks that begins
// gives (splitPoints; begins.front() == in.position()), one thread per processor reading them.
// read gives the next record as an optional (nullopt where the table's reader gives none) and
// runs on those threads, as does prepare(std::span<Record>), which may change the records of a
// chunk in place (resolve their references); both must be safe to run on several threads at
// once. take(std::span<Record>) gets every record read, once, in file order, on the calling
// thread; a take that accepts (std::vector<Record>& records, std::size_t from) is given the
// records of a chunk that way instead, those from from on being the ones taken, and may move the
// vector away whole. A prepare or a take that accepts a second std::span<const std::size_t> is
// also given where each of its records began. meanwhile() runs on the calling thread once the
// threads have started, before the first take: other work done while they read (prepare may wait
// for it, never take). Returns where reading ended early, as forEachRead does. in is not moved.
template <class Record, class Read, class Prepare, class Take, class Meanwhile>
std::optional<ReadingStop> forEachReadSplit(const RecordStream& in,
                                            const std::vector<std::size_t>& begins,
                                            const Read& read, const Prepare& prepare, Take&& take,
                                            Meanwhile&& meanwhile) {
    using Chunk = split_detail::Chunk<Record>;
    using Starts = std::span<const std::size_t>;
    constexpr bool kTakesWhole = std::is_invocable_v<Take&, std::vector<Record>&, std::size_t>;
    constexpr bool kTakesStarts = std::is_invocable_v<Take&, std::span<Record>, Starts>;
    const auto prepareAll = [&prepare](std::span<Record> records, Starts starts) {
        if constexpr (std::is_invocable_v<const Prepare&, std::span<Record>, Starts>) {
            prepare(records, starts);
        } else {
            prepare(records);
        }
    };
    const auto takeAll = [&take](std::span<Record> records, Starts starts) {
        if constexpr (kTakesStarts) {
            take(records, starts);
        } else if constexpr (!kTakesWhole) {
            take(records);
        }
    };
    const std::size_t chunks = begins.size();
    const auto limitOf = [&](std::size_t k) {
        return k + 1 < chunks ? begins[k + 1] : std::string_view::npos;
    };
    std::vector<std::promise<Chunk>> promised(chunks);
    std::vector<std::future<Chunk>> pending;
    pending.reserve(chunks);
    for (std::promise<Chunk>& promise : promised) pending.push_back(promise.get_future());

    // Chunks are handed out in file order, so that the first ones, which are taken first, are
    // read first, and a chunk is read only while few chunks before it wait to be taken: the
    // records read ahead cost several times the bytes they come from, and a whole file of them
    // would cost more than the table they fill. Leaving early (an exception while taking) hands
    // out no more.
    const std::size_t workers = std::min(chunks, splitReadingWorkers());
    const std::size_t readAhead = std::min(2 * workers, split_detail::kMostChunksAhead);
    std::atomic<std::size_t> next{0};
    std::mutex turn;
    std::condition_variable taken;
    std::size_t taking = 0;  // the chunk being taken, under turn
    bool leaving = false;    // under turn
    // Chunks taken, under turn: their room is read into again. A large file's chunk holds
    // megabytes, which a thread would otherwise take from the system page by page and this one
    // hand back, each time stopping every processor the reading runs on.
    std::vector<Chunk> spent;
    const auto spentOne = [&]() -> Chunk {
        const std::lock_guard lock(turn);
        if (spent.empty()) return Chunk{};
        Chunk chunk = std::move(spent.back());
        spent.pop_back();
        return chunk;
    };
    const auto mayRead = [&](std::size_t k) {
        std::unique_lock lock(turn);
        taken.wait(lock, [&] { return leaving || k < taking + readAhead; });
        return !leaving;
    };
    struct HandOutNoMore {
        std::atomic<std::size_t>& next;
        std::size_t chunks;
        std::mutex& turn;
        std::condition_variable& taken;
        bool& leaving;
        ~HandOutNoMore() {
            next.store(chunks);
            {
                const std::lock_guard lock(turn);
                leaving = true;
            }
            taken.notify_all();
        }
    };
    const auto readChunks = [&] {
        for (std::size_t k = next++; k < chunks; k = next++) {
            if (!mayRead(k)) return;
            try {
                Chunk chunk =
                    split_detail::readChunk<Record>(in, begins[k], limitOf(k), read, spentOne());
                prepareAll(std::span<Record>(chunk.records), Starts(chunk.starts));
                promised[k].set_value(std::move(chunk));
            } catch (...) {
                promised[k].set_exception(std::current_exception());
            }
        }
    };
    std::vector<std::jthread> threads;
    // Destroyed before the threads are joined.
    const HandOutNoMore guard{next, chunks, turn, taken, leaving};
    threads.reserve(workers);
    threads.emplace_back(readChunks);  // without one thread, nothing is read: the call fails
    for (std::size_t t = 1; t < workers; ++t) {
        try {
            threads.emplace_back(readChunks);
        } catch (const std::system_error&) {
            break;  // where the system gives fewer threads, those it gives read every chunk
        }
    }
    meanwhile();
    std::vector<std::optional<Chunk>> got(chunks);
    std::size_t at = begins.front();  // where the reading taken so far stands, in the good state
    std::size_t k = 0;                // the chunk whose part of the bytes holds at
    for (;;) {
        if (k + 1 < chunks && at >= begins[k + 1]) {
            const std::size_t passed = k;
            {
                const std::lock_guard lock(turn);
                for (; k + 1 < chunks && at >= begins[k + 1]; ++k) {
                    // One at a time, for the next chunk to be read: any more would be held on
                    // top of the chunks read ahead.
                    if (got[k] && spent.empty()) spent.push_back(std::move(*got[k]));
                }
                taking = k;
            }
            for (std::size_t p = passed; p < k; ++p) got[p].reset();
            taken.notify_all();
        }
        if (!got[k]) got[k] = pending[k].get();
        Chunk& chunk = *got[k];
        std::optional<std::size_t> from;
        if (at == chunk.begin) {
            from = 0;
        } else if (const auto found = std::lower_bound(chunk.starts.begin(), chunk.starts.end(), at);
                   found != chunk.starts.end() && *found == at) {
            from = static_cast<std::size_t>(found - chunk.starts.begin());
        }
        if (from) {
            if constexpr (kTakesWhole) {
                take(chunk.records, *from);
            } else {
                takeAll(std::span<Record>(chunk.records).subspan(*from),
                        Starts(chunk.starts).subspan(*from));
            }
            if (chunk.ended) {
                reportProgress(in.size(), in.size());
                return chunk.stop;
            }
            at = chunk.end;
            reportProgress(at, in.size());
            continue;
        }
        // No chunk's reading passed here: read the next record on this thread.
        RecordStream alone = in.resumedAt(at);
        if (auto record = read(alone)) {
            const std::size_t start[1] = {at};
            if constexpr (kTakesWhole) {
                std::vector<Record> one;
                one.push_back(std::move(*record));
                prepareAll(std::span<Record>(one), Starts(start));
                take(one, 0);
            } else {
                Record one[1] = {std::move(*record)};
                prepareAll(std::span<Record>(one), Starts(start));
                takeAll(std::span<Record>(one), Starts(start));
            }
        } else if (atEnd(alone)) {
            reportProgress(in.size(), in.size());
            return readingStopAt(alone, at);
        }
        if (atEnd(alone)) {
            reportProgress(in.size(), in.size());
            return std::nullopt;
        }
        at = alone.position();
    }
}

template <class Record, class Read, class Prepare, class Take>
std::optional<ReadingStop> forEachReadSplit(const RecordStream& in,
                                            const std::vector<std::size_t>& begins,
                                            const Read& read, const Prepare& prepare, Take&& take) {
    return forEachReadSplit<Record>(in, begins, read, prepare, std::forward<Take>(take), [] {});
}
