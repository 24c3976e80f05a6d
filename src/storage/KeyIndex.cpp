#include "storage/KeyIndex.h"

#include <unordered_map>

#include "storage/RecordStream.h"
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

// The file is still the one that was read, as far as a stat can tell without reading it.
bool unchanged(const FileIdentity& read, const std::string& file) {
    return read.sameAs(identityOf(file));
}

}  // namespace

std::shared_ptr<const KeyIndex> readKeyIndexAfresh(const TableInfo& table) {
    std::shared_ptr<const KeyIndex>& index = kept()[&table].index;
    if (std::unique_ptr<KeyIndex> fresh = table.readKeyIndex(index)) index = std::move(fresh);
    return index;
}

std::shared_ptr<const KeyIndex> sharedKeyIndexOf(const TableInfo& table) {
    Kept& entry = kept()[&table];
    if (!entry.index || !unchanged(entry.index->identity(), table.file)) {
        if (std::unique_ptr<KeyIndex> fresh = table.readKeyIndex(entry.index)) {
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
