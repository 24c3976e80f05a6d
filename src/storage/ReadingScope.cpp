/*
 * Lets the outermost scope take gCurrent, so that code asking current() shares its readings until
 * its destructor clears the pointer. Key indexes, fetched singly or in a batch, land in one map
 * per scope. The testing guards move depth counters that the constructor, current() and
 * keepsRecords consult.
 */
#include "storage/ReadingScope.h"

#include <vector>

#include "storage/KeyIndex.h"
#include "storage/ReadingScopeTesting.h"

namespace {
// One GUI thread runs every load and save, so plain globals suffice.
ReadingScope* gCurrent = nullptr;
// A count, so that guards nest: from depth 2, ending the inner one leaves 1 and lookups stay
// plain.
int gPlainDepth = 0;
int gRereadDepth = 0;

// Records of a file this small take little room, and copying one is cheaper than reading it
// again.
constexpr std::size_t kKeepRecordsUpTo = 256 * 1024;
}  // namespace

ReadingScope::ReadingScope() {
    // Decided once: a scope opened under PlainLookups stays out of force even after that guard
    // ends.
    if (gCurrent == nullptr && gPlainDepth == 0) {
        gCurrent = this;
        inForce_ = true;
    }
}

ReadingScope::~ReadingScope() {
    if (inForce_) gCurrent = nullptr;
}

ReadingScope* ReadingScope::current() { return gPlainDepth == 0 ? gCurrent : nullptr; }

const KeyIndex& ReadingScope::keyIndex(const TableInfo& table) {
    std::shared_ptr<const KeyIndex>& index = keyIndexes_[&table];
    if (!index) index = readKeyIndexAfresh(table);
    return *index;
}

void ReadingScope::readKeyIndexes(std::span<const TableInfo* const> tables,
                                  const std::function<void()>& whileWaiting) {
    std::vector<const TableInfo*> unread;
    for (const TableInfo* table : tables) {
        // The lookup inserts a null entry, which still counts as unread if the reading below
        // throws.
        if (!keyIndexes_[table]) unread.push_back(table);
    }
    const std::vector<std::shared_ptr<const KeyIndex>> read = readKeyIndexesAfresh(unread, whileWaiting);
    for (std::size_t i = 0; i < unread.size(); ++i) keyIndexes_[unread[i]] = read[i];
}

bool ReadingScope::keepsRecords(std::size_t fileBytes) {
    return gRereadDepth == 0 && fileBytes <= kKeepRecordsUpTo;
}

PlainLookups::PlainLookups() { ++gPlainDepth; }
PlainLookups::~PlainLookups() { --gPlainDepth; }

RereadRecords::RereadRecords() { ++gRereadDepth; }
RereadRecords::~RereadRecords() { --gRereadDepth; }
