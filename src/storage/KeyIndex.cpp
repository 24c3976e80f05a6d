#include "storage/KeyIndex.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <iterator>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "storage/RecordStream.h"
#include "storage/RegistryPlace.h"
#include "storage/SplitReading.h"
#include "storage/TableDescriptor.h"

namespace {

struct Kept {
    std::shared_ptr<const KeyIndex> index;
    int checkedInPass = 0;  // the pass in which it was last checked against its table
};

int gPassDepth = 0;
int gPass = 0;  // numbers the outermost passes: a check of an earlier one holds for none later

// One GUI thread runs every load, save and judgement, so a plain global suffices.
std::unordered_map<const TableInfo*, Kept>& kept() {
    static std::unordered_map<const TableInfo*, Kept> tables;
    return tables;
}

// The table is still the one that was read, as far as its place tells without reading it
// (for a folder, a stat).
bool unchanged(const FileIdentity& read, const TableInfo& table) {
    return read.sameAs(registryPlace().identityNow(table));
}

}  // namespace

void KeyList::reserve(std::size_t entries, std::size_t textBytes) {
    begins_.reserve(entries);
    lengths_.reserve(kTexts * entries);
    if (textBytes > 0 && (blocks_.empty() || textBytes > blockSize_ - blockUsed_)) {
        blockSize_ = textBytes;
        blockBytes_ += blockSize_;
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        blockUsed_ = 0;
    }
}

void KeyList::add(std::string_view key, std::string_view detail, std::string_view more) {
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
    begins_.insert(begins_.end(), part.begins_.begin(), part.begins_.end());
    lengths_.insert(lengths_.end(), part.lengths_.begin(), part.lengths_.end());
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
    part.blockSize_ = part.blockUsed_ = part.blockBytes_ = 0;
}

void KeyList::keepOnly(std::span<const std::uint32_t> entries) {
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

std::shared_ptr<const KeyIndex> readKeyIndexAfresh(const TableInfo& table) {
    std::shared_ptr<const KeyIndex>& index = kept()[&table].index;
    if (std::unique_ptr<KeyIndex> fresh = table.readKeyIndex(index)) index = std::move(fresh);
    return index;
}

std::vector<std::shared_ptr<const KeyIndex>> readKeyIndexesAfresh(
    std::span<const TableInfo* const> tables) {
    std::vector<std::shared_ptr<const KeyIndex>> indexes;
    std::size_t bytes = 0;
    for (const TableInfo* table : tables) bytes += identityOf(table->file).size;
    if (tables.size() < 2 || !worthThreads(bytes)) {
        for (const TableInfo* table : tables) indexes.push_back(readKeyIndexAfresh(*table));
        return indexes;
    }
    // The kept places are found here, so that each thread touches only the index of its own
    // file (a table named twice is read once).
    std::vector<std::shared_ptr<const KeyIndex>*> places;
    std::vector<std::future<std::unique_ptr<KeyIndex>>> reading;
    for (const TableInfo* table : tables) {
        std::shared_ptr<const KeyIndex>* place = &kept()[table].index;
        if (std::find(places.begin(), places.end(), place) != places.end()) continue;
        places.push_back(place);
        const auto read = [table, place] { return table->readKeyIndex(*place); };
        try {
            reading.push_back(std::async(std::launch::async, read));
        } catch (const std::system_error&) {
            reading.push_back(std::async(std::launch::deferred, read));  // read here, at get()
        }
    }
    for (std::size_t i = 0; i < reading.size(); ++i) {
        if (std::unique_ptr<KeyIndex> fresh = reading[i].get()) *places[i] = std::move(fresh);
    }
    for (const TableInfo* table : tables) indexes.push_back(kept()[table].index);
    return indexes;
}

std::shared_ptr<const KeyIndex> sharedKeyIndexOf(const TableInfo& table) {
    Kept& entry = kept()[&table];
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
