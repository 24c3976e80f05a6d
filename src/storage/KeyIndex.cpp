#include "storage/KeyIndex.h"

#include <unordered_map>

#include "storage/RecordStream.h"
#include "storage/RegistryPlace.h"
#include "storage/TableDescriptor.h"

namespace {

struct Kept {
    std::shared_ptr<const KeyIndex> index;
};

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

std::shared_ptr<const KeyIndex> readKeyIndexAfresh(const TableInfo& table) {
    std::shared_ptr<const KeyIndex>& index = kept()[&table].index;
    if (std::unique_ptr<KeyIndex> fresh = table.readKeyIndex(index)) index = std::move(fresh);
    return index;
}

std::shared_ptr<const KeyIndex> sharedKeyIndexOf(const TableInfo& table) {
    Kept& entry = kept()[&table];
    if (!entry.index || !unchanged(entry.index->identity(), table)) {
        if (std::unique_ptr<KeyIndex> fresh = registryPlace().readKeyIndex(table, entry.index)) {
            entry.index = std::move(fresh);
        }
    }
    return entry.index;
}

const KeyIndex& keyIndexOf(const TableInfo& table) { return *sharedKeyIndexOf(table); }

const KeyList& keyListOf(const TableInfo& table) { return keyIndexOf(table).keys(); }

RowFault judgeRow(const TableInfo& table, const TStringGrid& grid, int row) {
    return table.judgeRow(grid, row);
}

void forgetKeyIndexes() { kept().clear(); }
