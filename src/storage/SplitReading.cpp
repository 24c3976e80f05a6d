#include "storage/SplitReading.h"

#include <sched.h>

#include <cstring>
#include <atomic>
#include <exception>
#include <future>
#include <system_error>
#include <vector>

#include "storage/RowChunks.h"
#include "storage/SplitReadingTesting.h"

namespace {
// Below this a file is read on one thread: starting threads would cost more than they save.
constexpr std::size_t kLeastChunkBytes = 1 << 20;
// At most this many bytes to a chunk of a large file: the records of the chunks read ahead of
// the taking stay few however large the file.
constexpr std::size_t kMostChunkBytes = 1 << 20;

// Work over fewer bytes than this is not worth a thread of its own.
constexpr std::size_t kLeastPieceBytes = std::size_t{4} << 20;

// Set by SmallChunks on the thread that runs the loads, before the threads that read them start.
std::size_t gChunkBytes = 0;  // 0: chunks by the processors
bool gAnywhere = false;

bool breakWordAt(std::string_view bytes, std::size_t at) {
    return bytes[at] == '<' && (at == 0 || isRecordSpace(static_cast<unsigned char>(bytes[at - 1])));
}

// The break words that begin in bytes[begin, end). Branch-free, so that the compiler can
// count many bytes at once: this runs over the whole file before any chunk is read.
std::size_t breakWords(std::string_view bytes, std::size_t begin, std::size_t end) {
    if (begin >= end) return 0;
    std::size_t count = breakWordAt(bytes, begin) ? 1 : 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = begin + 1; at < end; ++at) {
        const unsigned char before = data[at - 1];
        const bool space = before == ' ' || static_cast<unsigned char>(before - 0x09) <= 0x0D - 0x09;
        count += static_cast<std::size_t>(space & (data[at] == '<'));
    }
    return count;
}

// The bytes of bytes equal to byte. Each of a row of byte-wide tallies counts at most 255 bytes
// before they are added up, so that the compiler compares a vector of bytes at once: std::count
// widens every comparison to a 64-bit sum and runs several times slower. A load counts the
// field breaks of every file it takes keys from this way, on one processor all of them.
std::size_t bytesEqualTo(std::string_view bytes, char byte) {
    constexpr std::size_t kLanes = 32;
    constexpr std::size_t kRunBytes = 255 * kLanes;
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t count = 0;
    std::size_t at = 0;
    while (size - at >= kLanes) {
        const std::size_t run = std::min(kRunBytes, (size - at) / kLanes * kLanes);
        unsigned char lanes[kLanes] = {};
        for (std::size_t i = at; i < at + run; i += kLanes) {
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                lanes[lane] = static_cast<unsigned char>(lanes[lane] + (data[i + lane] == byte));
            }
        }
        for (const unsigned char lane : lanes) count += lane;
        at += run;
    }
    for (; at < size; ++at) count += static_cast<std::size_t>(data[at] == byte);
    return count;
}

// Where the n-th break word (n >= 1) from begin on ends, or npos when there are fewer.
std::size_t endOfBreakWord(std::string_view bytes, std::size_t begin, std::size_t n) {
    const char* const data = bytes.data();
    for (std::size_t at = begin; at < bytes.size(); ++at) {
        const void* found = std::memchr(data + at, '<', bytes.size() - at);
        if (found == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (!breakWordAt(bytes, at) || --n > 0) continue;
        while (at < bytes.size() && !isRecordSpace(static_cast<unsigned char>(bytes[at]))) ++at;
        return at;
    }
    return std::string_view::npos;
}
}  // namespace

std::size_t readingThreads() {
    // The processors this process may run on: under taskset -c 0 one, though the machine has
    // more.
    std::size_t processors = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const auto count = static_cast<std::size_t>(CPU_COUNT(&allowed));
        if (count > 0 && (processors == 0 || count < processors)) processors = count;
    }
    return processors == 0 ? 1 : processors;
}

bool worthThreads(std::size_t bytes) {
    return gChunkBytes > 0 || (bytes >= kLeastChunkBytes && readingThreads() > 1);
}

void inPieces(std::size_t size, const std::function<void(std::size_t, std::size_t)>& work) {
    // Small chunks (tests) cut even a few bytes in three.
    const std::size_t threads =
        gChunkBytes > 0 ? 3 : std::max<std::size_t>(1, std::min(readingThreads(), size / kLeastPieceBytes));
    if (threads < 2) {
        work(0, size);
        return;
    }
    std::vector<std::future<void>> pieces;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t first = size / threads * t;
        const std::size_t end = t + 1 < threads ? size / threads * (t + 1) : size;
        try {
            pieces.push_back(std::async(std::launch::async, [&work, first, end] { work(first, end); }));
        } catch (const std::system_error&) {
            work(first, end);  // no thread to be had: done here
        }
    }
    std::exception_ptr failed;
    try {
        work(0, size / threads);
    } catch (...) {
        failed = std::current_exception();
    }
    joinHelpers(pieces, failed);
}

std::size_t countByte(std::string_view bytes, char byte) {
    std::atomic<std::size_t> count{0};
    inPieces(bytes.size(), [&](std::size_t first, std::size_t end) {
        count += bytesEqualTo(bytes.substr(first, end - first), byte);
    });
    return count;
}

bool worthKeyThreads(std::size_t bytes) {
    // Below this, starting and feeding the threads costs more than inserting on one saves.
    constexpr std::size_t kLeastBytes = std::size_t{16} << 20;
    return gChunkBytes > 0 || (bytes >= kLeastBytes && readingThreads() > 1);
}

std::size_t splitReadingWorkers() {
    // Small chunks are for tests: a few threads suffice to read them out of order.
    return gChunkBytes > 0 ? 3 : readingThreads();
}

std::optional<ReadingStop> readingStopAt(const RecordStream& in, std::size_t start) {
    const std::string_view bytes = in.bytes();
    const auto begin = std::find_if(
        bytes.begin() + static_cast<std::ptrdiff_t>(std::min(start, bytes.size())), bytes.end(),
        [](char c) { return !isRecordSpace(static_cast<unsigned char>(c)); });
    if (begin == bytes.end()) return std::nullopt;
    const std::size_t offset = static_cast<std::size_t>(begin - bytes.begin());
    const int line = 1 + static_cast<int>(std::count(bytes.begin(), begin, '\n'));
    return ReadingStop{offset, line, bytes.size() - offset};
}

std::vector<std::size_t> splitPoints(std::string_view bytes, std::size_t from,
                                     std::size_t fieldsPerRecord) {
    std::vector<std::size_t> begins{from};
    if (fieldsPerRecord == 0 || from >= bytes.size()) return begins;
    const std::size_t length = bytes.size() - from;
    std::size_t chunks = 1;
    if (gChunkBytes > 0) {
        chunks = (length + gChunkBytes - 1) / gChunkBytes;
    } else if (readingThreads() > 1) {
        // A few chunks per thread, so that the first are taken while the last are still read.
        chunks = std::min(4 * readingThreads(), length / kLeastChunkBytes);
        if (chunks >= 2) chunks = std::max(chunks, length / kMostChunkBytes);
    }
    if (chunks < 2) return begins;
    std::vector<std::size_t> cuts(chunks + 1);
    for (std::size_t i = 0; i <= chunks; ++i) cuts[i] = from + length / chunks * i;
    cuts[chunks] = bytes.size();
    if (gAnywhere) {
        begins.insert(begins.end(), cuts.begin() + 1, cuts.end() - 1);
        return begins;
    }
    // The break words in each chunk, counted at once.
    std::vector<std::size_t> counts(chunks);
    if (gChunkBytes > 0) {
        for (std::size_t i = 0; i < chunks; ++i) counts[i] = breakWords(bytes, cuts[i], cuts[i + 1]);
    } else {
        // A thread per processor, each counting a run of chunks.
        const std::size_t threads = std::min(chunks, readingThreads());
        std::vector<std::future<void>> counting;
        for (std::size_t t = 0; t < threads; ++t) {
            counting.push_back(std::async(std::launch::async, [&, t] {
                for (std::size_t i = chunks * t / threads; i < chunks * (t + 1) / threads; ++i) {
                    counts[i] = breakWords(bytes, cuts[i], cuts[i + 1]);
                }
            }));
        }
        for (std::future<void>& counted : counting) counted.get();
    }
    std::size_t before = 0;  // break words that begin before cuts[i]
    for (std::size_t i = 1; i < chunks; ++i) {
        before += counts[i - 1];
        // The first record to end after the cut ends with the break word numbered so; where
        // that word does not begin in this chunk (a field longer than a chunk), no split here.
        const std::size_t ending = (before / fieldsPerRecord + 1) * fieldsPerRecord;
        if (ending - before > counts[i]) continue;
        const std::size_t guess = endOfBreakWord(bytes, cuts[i], ending - before);
        if (guess >= bytes.size()) break;
        if (guess > begins.back()) begins.push_back(guess);
    }
    return begins;
}

SmallChunks::SmallChunks(std::size_t chunkBytes, bool anywhere)
    : previousBytes_(gChunkBytes), previousAnywhere_(gAnywhere) {
    gChunkBytes = std::max<std::size_t>(chunkBytes, 1);
    gAnywhere = anywhere;
}

SmallChunks::~SmallChunks() {
    gChunkBytes = previousBytes_;
    gAnywhere = previousAnywhere_;
}
