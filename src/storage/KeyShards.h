#pragma once

// The keys of a large table file put into their hash tables on several threads at once, with
// exactly what inserting them on one thread in file order gives: the first record of a key
// counts, and the key list holds the first records in file order, each key's entry its place
// there.
//
// The keys are cut by their hash into shards, one hash table each and one thread each. The
// records arrive in file order, a batch at a time; every thread walks every batch in order
// and inserts the keys of its own shard, so that within a shard a key's first record is met
// first, as one thread would meet it. Once every thread is through a batch, the last of them
// lists the batch's first records in a key list of the batch's own. At the end the lists are
// joined in order, and the entries, numbered by record until then, are numbered by first
// record, on the same threads.

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "storage/KeyIndex.h"
#include "storage/LargePages.h"
#include "storage/Outcome.h"
#include "storage/TableDescriptor.h"

// Starts fetching into the cache where map would find key. Called through a pointer the
// compiler cannot see through: absl's prefetch has no effect it can see, and a release build
// drops a call of it that it inlines.
template <class Map, class Key>
void prefetchIn(const Map& map, const Key& key) {
    using Prefetch = void (Map::*)(const Key&) const;
    static constexpr Prefetch kPrefetch = &Map::template prefetch<Key>;
    const volatile Prefetch prefetch = kPrefetch;
    (map.*prefetch)(key);
}

// The keys of one file, each to its entry in the file's key list, in one hash table or in
// several cut by the keys' hash.
template <class Key>
class KeyShards {
  public:
    // In large pages where large: resolving a file's references looks up one key per record.
    using Map = absl::flat_hash_map<Key, std::uint32_t,
                                    typename absl::flat_hash_map<Key, std::uint32_t>::hasher,
                                    typename absl::flat_hash_map<Key, std::uint32_t>::key_equal,
                                    LargePagedAllocator<std::pair<const Key, std::uint32_t>>>;

    explicit KeyShards(std::size_t shards = 1) : maps_(std::max<std::size_t>(shards, 1)) {}

    std::size_t count() const { return maps_.size(); }
    // The shard of a key with this hash (the tables' own hash, Map::hasher): from its high
    // bits, which the table itself uses least.
    std::size_t shardOfHash(std::size_t hash) const {
        return static_cast<std::size_t>(((static_cast<std::uint64_t>(hash) >> 32) * maps_.size()) >>
                                        32);
    }
    const Map& of(const Key& key) const {
        return maps_.size() == 1 ? maps_.front() : maps_[shardOfHash(typename Map::hasher{}(key))];
    }
    Map& shard(std::size_t i) { return maps_[i]; }
    const Map& shard(std::size_t i) const { return maps_[i]; }
    std::size_t size() const {
        std::size_t keys = 0;
        for (const Map& map : maps_) keys += map.size();
        return keys;
    }

  private:
    std::vector<Map> maps_;
};

// A record's key and where it begins, without its texts: all that a key list placed in its
// file keeps of a record. Records are read ahead by the hundred thousand; one of these costs a
// third of one that carries a detail and a more, empty as they are for a placed list.
template <class Key>
struct KeyAndStart {
    Key key;
    std::size_t start = 0;
};

// A record's key with the shard of the key (ShardedKeyBuilder::shardOf), found where the
// record is read; its texts go into the key list of the records read with it (listTexts).
// Read: KeyAndDetail, or KeyAndStart for a placed list.
template <class Key, class Read = KeyAndDetail<Key>>
struct HashedRead {
    Read read;
    std::uint32_t shard = 0;
    std::unique_ptr<KeyList> texts;  // the first of the records read together holds it
};

// Puts the texts of reads (placed: where their records begin alone, as a placed list keeps
// them), as their key list entries, in order, into a key list held by the first of them, and
// lets their details go: done where they were read, while they are at hand. Reads without
// texts (KeyAndStart) are for a placed list alone.
template <class Key, class Read>
void listTexts(std::span<HashedRead<Key, Read>> reads, bool placed) {
    constexpr bool kWithTexts = requires(Read read) { read.detail; };
    if (reads.empty()) return;
    auto texts = std::make_unique<KeyList>(FileIdentity());
    if (placed) texts->placeIn({}, {});
    // The texts in one block of their size: a list of each chunk of a large file, kept whole
    // (but for its repeated keys), would keep the room a growing block leaves.
    std::size_t bytes = 0;
    for (const HashedRead<Key, Read>& read : reads) {
        bytes += keyTextOf(read.read.key).str().size();
        if constexpr (kWithTexts) {
            bytes += read.read.detail.str().size() + read.read.more.str().size();
        }
    }
    texts->reserve(reads.size(), bytes);
    for (HashedRead<Key, Read>& read : reads) {
        if constexpr (kWithTexts) {
            texts->add(keyTextOf(read.read.key).str(), read.read.detail.str(), read.read.more.str(),
                       read.read.start);
            read.read.detail = AnsiString();
            read.read.more = AnsiString();
        } else {
            texts->add(keyTextOf(read.read.key).str(), {}, {}, read.read.start);
        }
    }
    reads.front().texts = std::move(texts);
}

// Builds KeyShards of a file's records on threads of its own while it lives: take() hands it
// the records in file order, finish() the result. Not copied; for one calling thread.
template <class Key, class Read = KeyAndDetail<Key>>
class ShardedKeyBuilder {
  public:
    // threads >= 1 (one shard each); records: at least as many as will be taken, to size the
    // shards.
    ShardedKeyBuilder(std::size_t threads, std::size_t records) : shards_(threads) {
        const std::size_t perShard = keysPerShard(records, threads);
        for (std::size_t i = 0; i < threads; ++i) shards_.shard(i).reserve(perShard);
        workers_.reserve(threads);
        try {
            for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this, i] { work(i); });
        } catch (...) {
            stop();  // a shard without its thread could never be filled
            throw;
        }
    }
    // A builder left without finish() (the reading failed or was stopped) stops its threads.
    ~ShardedKeyBuilder() { stop(); }
    ShardedKeyBuilder(const ShardedKeyBuilder&) = delete;
    ShardedKeyBuilder& operator=(const ShardedKeyBuilder&) = delete;

    // How many threads (shards) to build a key set of about records keys on, given as many as
    // threads: half of them at least, and of those the count whose hash tables leave the
    // least room empty. A table's room is a power of two (less one) of slots filled to at
    // most 7/8: a million keys over fifteen tables of 131,071 slots left half of 17 MB empty,
    // over ten a fourth.
    static std::size_t shardsFor(std::size_t records, std::size_t threads) {
        const auto room = [records](std::size_t shards) {
            const std::size_t keys = keysPerShard(records, shards);
            return shards * std::bit_ceil(keys + keys / 7 + 1);
        };
        std::size_t best = std::max<std::size_t>(threads, 1);
        for (std::size_t shards = best - 1; shards >= 1 && 2 * shards >= threads; --shards) {
            if (room(shards) < room(best)) best = shards;
        }
        return best;
    }

    // The shard of key, for HashedRead::shard.
    std::uint32_t shardOf(const Key& key) const {
        return static_cast<std::uint32_t>(
            shards_.shardOfHash(typename KeyShards<Key>::Map::hasher{}(key)));
    }

    // The next records in file order: records from from on, taken whole (records is left
    // empty). Waits while many batches are not through yet, so that the records held stay few.
    void take(std::vector<HashedRead<Key, Read>>& records, std::size_t from) {
        if (from >= records.size()) return;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            return failed_ || batches_.size() - listed_ < kBatchesHeld * workers_.size();
        });
        if (failed_) rethrow();
        Batch& batch = batches_.emplace_back(workers_.size());
        batch.first = taken_;
        batch.from = from;
        taken_ += static_cast<std::uint32_t>(records.size() - from);
        lock.unlock();
        // The records of each shard together, in file order, so that each thread reads only
        // its own.
        const std::size_t shards = workers_.size();
        batch.shardBegins.assign(shards + 1, 0);
        for (std::size_t i = from; i < records.size(); ++i) ++batch.shardBegins[records[i].shard + 1];
        for (std::size_t k = 0; k < shards; ++k) batch.shardBegins[k + 1] += batch.shardBegins[k];
        std::vector<std::uint32_t> at(batch.shardBegins.begin(), batch.shardBegins.end() - 1);
        batch.order.resize(records.size() - from);
        for (std::size_t i = from; i < records.size(); ++i) {
            batch.order[at[records[i].shard]++] = static_cast<std::uint32_t>(i - from);
        }
        batch.reads = std::move(records);
        records.clear();
        lock.lock();
        ++ready_;
        lock.unlock();
        changed_.notify_all();
    }

    // The keys taken, each to its entry of list, which gets the first record of each key, in
    // file order, after its own entries (list is empty here). Rethrows what a thread threw.
    KeyShards<Key> finish(KeyList& list) {
        std::unique_lock lock(mutex_);
        ended_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return failed_ || listed_ == batches_.size(); });
        if (failed_) rethrow();
        lock.unlock();
        // Which records are first ones, by their number in file order, and how many before
        // each word of them.
        firsts_.assign((taken_ + 63) / 64, 0);
        for (Batch& batch : batches_) {
            for (std::size_t w = 0; w < batch.firsts.size(); ++w) {
                const std::uint64_t word = batch.firsts[w];
                const std::size_t at = batch.first + 64 * w;
                firsts_[at / 64] |= word << (at % 64);
                if (at % 64 != 0 && at / 64 + 1 < firsts_.size()) {
                    firsts_[at / 64 + 1] |= word >> (64 - at % 64);
                }
            }
            list.append(std::move(*batch.part));
        }
        firstsBefore_.resize(firsts_.size());
        std::uint32_t before = 0;
        for (std::size_t w = 0; w < firsts_.size(); ++w) {
            firstsBefore_[w] = before;
            before += static_cast<std::uint32_t>(std::popcount(firsts_[w]));
        }
        lock.lock();
        renumber_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return failed_ || renumbered_ == workers_.size(); });
        if (failed_) rethrow();
        finished_ = true;
        lock.unlock();
        workers_.clear();
        return std::move(shards_);
    }

  private:
    // The keys each of shards is made room for: its share and a sixteenth more, since keys
    // cut by their hash fall a little unevenly.
    static std::size_t keysPerShard(std::size_t records, std::size_t shards) {
        return records / shards + records / (16 * shards) + 64;
    }

    // Batches a thread may be behind the taking, per thread.
    static constexpr std::size_t kBatchesHeld = 2;
    // Keys looked up ahead of their insertion, so that their places are fetched together.
    static constexpr std::size_t kAhead = 16;

    struct Batch {
        explicit Batch(std::size_t threads) : left(threads) {}
        std::vector<HashedRead<Key, Read>> reads;  // those from from on
        std::size_t from = 0;
        std::uint32_t first = 0;  // the number of reads[from] in file order
        // Places from from, by shard in order: shard k's from shardBegins[k] to
        // shardBegins[k + 1].
        std::vector<std::uint32_t> order;
        std::vector<std::uint32_t> shardBegins;
        std::atomic<std::size_t> left;  // threads not through it yet
        std::mutex firstsTaken;         // for firsts, while the threads are through it
        std::vector<std::uint64_t> firsts;  // bit i: reads[from + i] is the first record of its key
        std::unique_ptr<KeyList> part;  // the first records' entries, in order
    };

    void stop() {
        {
            const std::lock_guard lock(mutex_);
            failed_ = failed_ || !finished_;
        }
        changed_.notify_all();
        workers_.clear();  // joins
    }

    [[noreturn]] void rethrow() {
        if (error_) std::rethrow_exception(error_);
        throw std::runtime_error("key index: a thread stopped");
    }

    void work(std::size_t shard) {
        try {
            for (std::size_t next = 0;; ++next) {
                Batch* batch = nullptr;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return failed_ || ended_ || next < ready_; });
                    if (failed_) return;
                    if (next >= ready_) break;  // ended, every batch walked
                    batch = &batches_[next];
                }
                walk(shard, *batch);
            }
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return failed_ || renumber_; });
                if (failed_) return;
            }
            renumber(shard);
            {
                const std::lock_guard lock(mutex_);
                ++renumbered_;
            }
            changed_.notify_all();
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
                failed_ = true;
            }
            changed_.notify_all();
        }
    }

    // Inserts the keys of batch that fall in shard, each numbered by its record; the last
    // thread through lists the batch.
    void walk(std::size_t index, Batch& batch) {
        typename KeyShards<Key>::Map& map = shards_.shard(index);
        const std::span<const HashedRead<Key, Read>> reads =
            std::span<const HashedRead<Key, Read>>(batch.reads).subspan(batch.from);
        const std::span<const std::uint32_t> mine =
            std::span<const std::uint32_t>(batch.order)
                .subspan(batch.shardBegins[index],
                         batch.shardBegins[index + 1] - batch.shardBegins[index]);
        std::vector<std::uint32_t> firsts;
        firsts.reserve(mine.size());
        // The records were read on other threads, so they are fetched too: a record twice as
        // far ahead as the place of its key.
        for (std::size_t j = 0; j < std::min(2 * kAhead, mine.size()); ++j) {
            __builtin_prefetch(&reads[mine[j]]);
        }
        for (std::size_t j = 0; j < std::min(kAhead, mine.size()); ++j) {
            prefetchIn(map, reads[mine[j]].read.key);
        }
        for (std::size_t j = 0; j < mine.size(); ++j) {
            if (j + 2 * kAhead < mine.size()) __builtin_prefetch(&reads[mine[j + 2 * kAhead]]);
            if (j + kAhead < mine.size()) prefetchIn(map, reads[mine[j + kAhead]].read.key);
            const std::uint32_t i = mine[j];
            if (map.try_emplace(reads[i].read.key, batch.first + i).second) firsts.push_back(i);
        }
        {
            const std::lock_guard lock(batch.firstsTaken);
            batch.firsts.resize((reads.size() + 63) / 64);
            for (const std::uint32_t i : firsts) batch.firsts[i / 64] |= std::uint64_t{1} << (i % 64);
        }
        if (batch.left.fetch_sub(1, std::memory_order_acq_rel) == 1) list(batch);
    }

    // The batch's key list left with its first records alone, in order; its records are let
    // go.
    void list(Batch& batch) {
        std::vector<std::uint32_t> firsts;
        for (std::size_t w = 0; w < batch.firsts.size(); ++w) {
            for (std::uint64_t word = batch.firsts[w]; word != 0; word &= word - 1) {
                firsts.push_back(static_cast<std::uint32_t>(
                    batch.from + 64 * w + static_cast<std::size_t>(std::countr_zero(word))));
            }
        }
        batch.part = std::move(batch.reads.front().texts);
        batch.part->keepOnly(firsts);
        std::vector<HashedRead<Key, Read>>().swap(batch.reads);
        std::vector<std::uint32_t>().swap(batch.order);
        {
            const std::lock_guard lock(mutex_);
            ++listed_;
        }
        changed_.notify_all();
    }

    // Each entry of shard from its record's number to its place among the first records.
    void renumber(std::size_t index) {
        for (auto& [key, entry] : shards_.shard(index)) {
            const std::uint64_t word = firsts_[entry / 64];
            entry = firstsBefore_[entry / 64] +
                    static_cast<std::uint32_t>(
                        std::popcount(word & ((std::uint64_t{1} << (entry % 64)) - 1)));
        }
    }

    KeyShards<Key> shards_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> batches_;  // under mutex_; an element stays where it is
    std::size_t ready_ = 0;      // batches filled, under mutex_
    std::size_t listed_ = 0;     // under mutex_
    std::size_t renumbered_ = 0;  // shards, under mutex_
    std::uint32_t taken_ = 0;     // records
    bool ended_ = false;          // no more batches; under mutex_
    bool renumber_ = false;       // under mutex_
    bool failed_ = false;         // under mutex_
    bool finished_ = false;
    std::exception_ptr error_;    // under mutex_
    std::vector<std::uint64_t> firsts_;        // by record number, for renumber
    std::vector<std::uint32_t> firstsBefore_;  // per word of firsts_
    std::vector<std::jthread> workers_;  // last: stopped before the rest goes
};
