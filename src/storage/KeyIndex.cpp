#include "storage/KeyIndex.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <iterator>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "storage/FilePiece.h"
#include "storage/RecordStream.h"
#include "storage/RegistryPlace.h"
#include "storage/RowChunks.h"
#include "storage/SplitReading.h"
#include "storage/TableDescriptor.h"

namespace {

struct Kept {
    std::shared_ptr<const KeyIndex> index;
    int checkedInPass = 0;  // the pass in which it was last checked against its table
    bool beingRead = false;  // by a thread of readKeyIndexesAfresh: index is that thread's
};

int gPassDepth = 0;
int gPass = 0;  // numbers the outermost passes: a check of an earlier one holds for none later

// One GUI thread runs every load, save and judgement, so a plain global suffices.
std::unordered_map<const TableInfo*, Kept>& kept() {
    static std::unordered_map<const TableInfo*, Kept> tables;
    return tables;
}

// The index of a file being read on another thread, as those asking meanwhile get it.
class NothingRead final : public KeyIndex {
  public:
    NothingRead() : KeyIndex(FileIdentity()) {}
    std::optional<AnsiString> resolve(const AnsiString&) const override { return std::nullopt; }
    std::optional<std::size_t> entryOf(const AnsiString&) const override { return std::nullopt; }
    void prefetch(const AnsiString&) const override {}
    std::size_t size() const override { return 0; }
};

// The table is still the one that was read, as far as its place tells without reading it
// (for a folder, a stat).
bool unchanged(const FileIdentity& read, const TableInfo& table) {
    return read.sameAs(registryPlace().identityNow(table));
}

}  // namespace

namespace {
// The bytes first read for one entry of a placed list: a record of the tables is far shorter.
constexpr std::size_t kEntryPieceBytes = 4096;
}  // namespace

std::string_view KeyList::key(std::size_t i) const {
    std::size_t length = 0;
    const char* at = textsOf(i, 0, length);
    return {at, length};
}

std::string_view KeyList::detail(std::size_t i) const {
    std::size_t length = 0;
    const char* at = textsOf(i, 1, length);
    return {at, length};
}

std::string_view KeyList::more(std::size_t i) const {
    std::size_t length = 0;
    const char* at = textsOf(i, 2, length);
    return {at, length};
}

const char* KeyList::textsOf(std::size_t i, std::size_t text, std::size_t& length) const {
    if (!placed_) {
        const char* at = begins_[i];
        for (std::size_t before = 0; before < text; ++before) at += lengths_[kTexts * i + before];
        length = lengths_[kTexts * i + text];
        return at;
    }
    {
        // Read at every call: a text kept from an earlier one could be of a file replaced since.
        readTexts_.clear();
        readLengths_ = {};
        // A piece of the file from the record's start, larger until the record ends inside it
        // (or the piece reaches the file's end): read that far, it reads as the whole file does.
        const std::size_t begin = start(i);
        for (std::size_t bytes = kEntryPieceBytes;; bytes *= 4) {
            std::optional<std::string> piece = readFilePiece(file_, begin, bytes, identity_);
            if (!piece) break;
            const bool toEnd = piece->size() < bytes;
            RecordStream in(std::move(*piece));
            std::optional<Texts> texts = read_(in, i);
            if (!toEnd && in.eof()) continue;
            if (texts) {
                std::size_t at = 0;
                for (const AnsiString* part : {&texts->key, &texts->detail, &texts->more}) {
                    readTexts_ += part->str();
                    readLengths_[at++] = static_cast<std::uint32_t>(
                        std::min<std::size_t>(part->str().size(), UINT32_MAX));
                }
            }
            break;
        }
    }
    const char* at = readTexts_.data();
    for (std::size_t before = 0; before < text; ++before) at += readLengths_[before];
    length = readLengths_[text];
    return at;
}

std::size_t KeyList::start(std::size_t i) const {
    const auto higher = static_cast<std::size_t>(
        std::upper_bound(higherFrom_.begin(), higherFrom_.end(), i) - higherFrom_.begin());
    return (higher << 32) | startLows_[i];
}

void KeyList::addStart(std::size_t start) {
    while ((start >> 32) > higherFrom_.size()) higherFrom_.push_back(startLows_.size());
    startLows_.push_back(static_cast<std::uint32_t>(start));
}

void KeyList::placeIn(std::string file, ReadEntry read) {
    placed_ = true;
    file_ = std::move(file);
    read_ = std::move(read);
}

std::unique_ptr<KeyList> KeyList::withTexts() const {
    if (!placed_) return nullptr;
    RecordStream in;
    const bool same = in.open(file_, false) && in.identity().sameAs(identity_);
    // The records are read on several threads, each part of the entries into a list of its
    // own, whose texts the whole list then takes over as they lie.
    std::vector<std::unique_ptr<KeyList>> parts =
        inRowChunks(static_cast<int>(size()), [&](int first, int end) {
            auto part = std::make_unique<KeyList>(identity_);
            part->reserve(static_cast<std::size_t>(end - first));
            RecordStream at = in.resumedAt(0);
            for (int i = first; i < end; ++i) {
                std::optional<Texts> texts;
                if (same) {
                    at.resumeAt(start(static_cast<std::size_t>(i)));
                    texts = read_(at, static_cast<std::size_t>(i));
                }
                if (!texts) texts.emplace();  // every text empty
                part->add(texts->key.str(), texts->detail.str(), texts->more.str());
            }
            return part;
        });
    auto list = std::make_unique<KeyList>(identity_);
    list->reserve(size());
    for (std::unique_ptr<KeyList>& part : parts) list->append(std::move(*part));
    return list;
}

void KeyList::reserve(std::size_t entries, std::size_t textBytes) {
    if (placed_) {
        startLows_.reserve(entries);
        return;
    }
    begins_.reserve(entries);
    lengths_.reserve(kTexts * entries);
    if (textBytes > 0 && (blocks_.empty() || textBytes > blockSize_ - blockUsed_)) {
        blockSize_ = textBytes;
        blockBytes_ += blockSize_;
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        blockUsed_ = 0;
    }
}

void KeyList::add(std::string_view key, std::string_view detail, std::string_view more,
                  std::size_t start) {
    if (placed_) {
        addStart(start);
        return;
    }
    const auto kept = [](std::string_view text) {
        return text.substr(0, std::numeric_limits<std::uint32_t>::max());
    };
    key = kept(key);
    detail = kept(detail);
    more = kept(more);
    const std::size_t bytes = key.size() + detail.size() + more.size();
    if (blocks_.empty() || bytes > blockSize_ - blockUsed_) {
        blockSize_ = std::max(bytes, std::clamp(blockBytes_, kLeastBlockBytes, kMostBlockBytes));
        blockBytes_ += blockSize_;
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    begins_.push_back(at);
    for (const std::string_view text : {key, detail, more}) {
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        at += text.size();
        lengths_.push_back(static_cast<std::uint32_t>(text.size()));
    }
    blockUsed_ += bytes;
}

void KeyList::append(KeyList&& part) {
    if (placed_) {
        for (std::size_t i = 0; i < part.size(); ++i) addStart(part.start(i));
    } else {
        begins_.insert(begins_.end(), part.begins_.begin(), part.begins_.end());
        lengths_.insert(lengths_.end(), part.lengths_.begin(), part.lengths_.end());
    }
    if (!part.blocks_.empty()) {
        // Its last block, with room left, is the one later entries go on filling.
        blocks_.insert(blocks_.end(), std::make_move_iterator(part.blocks_.begin()),
                       std::make_move_iterator(part.blocks_.end()));
        blockSize_ = part.blockSize_;
        blockUsed_ = part.blockUsed_;
        blockBytes_ += part.blockBytes_;
    }
    part.blocks_.clear();
    part.begins_.clear();
    part.lengths_.clear();
    part.startLows_.clear();
    part.higherFrom_.clear();
    part.blockSize_ = part.blockUsed_ = part.blockBytes_ = 0;
}

void KeyList::keepOnly(std::span<const std::uint32_t> entries) {
    if (placed_) {
        // A start's high bits are told by the entries before it: the kept ones' are found anew.
        std::vector<std::size_t> starts;
        starts.reserve(entries.size());
        for (const std::uint32_t entry : entries) starts.push_back(start(entry));
        startLows_.clear();
        higherFrom_.clear();
        for (const std::size_t at : starts) addStart(at);
        return;
    }
    std::size_t kept = 0;
    for (const std::uint32_t entry : entries) {
        begins_[kept] = begins_[entry];
        for (std::size_t t = 0; t < kTexts; ++t) {
            lengths_[kTexts * kept + t] = lengths_[kTexts * entry + t];
        }
        ++kept;
    }
    begins_.resize(kept);
    lengths_.resize(kTexts * kept);
}

void KeyIndex::forEachKey(const std::function<void(std::string_view)>& visit) const {
    for (std::size_t i = 0; i < list_.size(); ++i) visit(list_.key(i));
}

std::shared_ptr<const KeyIndex> readKeyIndexAfresh(const TableInfo& table) {
    std::shared_ptr<const KeyIndex>& index = kept()[&table].index;
    if (std::unique_ptr<KeyIndex> fresh = table.readKeyIndex(index)) index = std::move(fresh);
    return index;
}

std::vector<std::shared_ptr<const KeyIndex>> readKeyIndexesAfresh(
    std::span<const TableInfo* const> tables, const std::function<void()>& whileWaiting) {
    // Each table's entry, once (a table named twice is read once), marked as being read until
    // its index is in place, whatever ends the call: what the progress of the readings runs
    // meanwhile (a window's paint) leaves them alone.
    struct Reading {
        Kept* entry;
        const TableInfo* table;
        std::future<std::unique_ptr<KeyIndex>> fresh;  // read on a thread of its own
    };
    std::vector<Reading> reading;
    // A wait stopped (whileWaiting may throw) still waits for each thread and keeps what it
    // read: no thread outlives the call, and none of its work is lost.
    struct Waited {
        std::vector<Reading>& reading;
        ~Waited() {
            for (Reading& each : reading) {
                if (each.fresh.valid()) {
                    try {
                        if (std::unique_ptr<KeyIndex> fresh = each.fresh.get()) {
                            each.entry->index = std::move(fresh);
                        }
                    } catch (...) {  // NOLINT(bugprone-empty-catch): the call fails already
                    }
                }
                each.entry->beingRead = false;
            }
        }
    } waited{reading};
    std::size_t bytes = 0;
    for (const TableInfo* table : tables) {
        Kept* entry = &kept()[table];
        if (entry->beingRead) continue;
        entry->beingRead = true;
        reading.push_back({entry, table, {}});
        bytes += identityOf(table->file).size;
    }
    if (reading.size() < 2 || !worthThreads(bytes)) {
        if (whileWaiting && !reading.empty()) whileWaiting();
        for (Reading& each : reading) {
            if (std::unique_ptr<KeyIndex> fresh = each.table->readKeyIndex(each.entry->index)) {
                each.entry->index = std::move(fresh);
            }
            each.entry->beingRead = false;
        }
    } else {
        for (Reading& each : reading) {
            // Each thread touches only the index of its own file.
            const auto read = [table = each.table, place = &each.entry->index] {
                return table->readKeyIndex(*place);
            };
            try {
                each.fresh = std::async(std::launch::async, read);
            } catch (const std::system_error&) {
                each.fresh = std::async(std::launch::deferred, read);  // read here, at get()
            }
        }
        if (whileWaiting) whileWaiting();  // once at least, the threads under way
        for (Reading& each : reading) {
            if (whileWaiting) {
                using namespace std::chrono_literals;
                while (each.fresh.wait_for(10ms) == std::future_status::timeout) whileWaiting();
            }
            if (std::unique_ptr<KeyIndex> fresh = each.fresh.get()) {
                each.entry->index = std::move(fresh);
            }
            each.entry->beingRead = false;
        }
    }
    std::vector<std::shared_ptr<const KeyIndex>> indexes;
    indexes.reserve(tables.size());
    for (const TableInfo* table : tables) indexes.push_back(kept()[table].index);
    return indexes;
}

bool keyIndexBeingRead(const TableInfo& table) {
    const auto found = kept().find(&table);
    return found != kept().end() && found->second.beingRead;
}

std::shared_ptr<const KeyIndex> sharedKeyIndexOf(const TableInfo& table) {
    Kept& entry = kept()[&table];
    if (entry.beingRead) {
        // Asked from an event handled while the file's index is read on another thread: it is
        // that thread's until then. Nothing resolves meanwhile (keyIndexBeingRead tells).
        static const std::shared_ptr<const KeyIndex> kNothingYet =
            std::make_shared<const NothingRead>();
        return kNothingYet;
    }
    if (entry.index && gPassDepth > 0 && entry.checkedInPass == gPass) return entry.index;
    if (!entry.index || !unchanged(entry.index->identity(), table)) {
        if (std::unique_ptr<KeyIndex> fresh = registryPlace().readKeyIndex(table, entry.index)) {
            entry.index = std::move(fresh);
        }
    }
    entry.checkedInPass = gPassDepth > 0 ? gPass : 0;
    return entry.index;
}

const KeyIndex& keyIndexOf(const TableInfo& table) { return *sharedKeyIndexOf(table); }

const KeyList& keyListOf(const TableInfo& table) { return keyIndexOf(table).keys(); }

RowFault judgeRow(const TableInfo& table, const TStringGrid& grid, int row) {
    return table.judgeRow(grid, row);
}

void forgetKeyIndexes() { kept().clear(); }

KeyIndexPass::KeyIndexPass() {
    if (gPassDepth++ == 0) ++gPass;
}

KeyIndexPass::~KeyIndexPass() { --gPassDepth; }
