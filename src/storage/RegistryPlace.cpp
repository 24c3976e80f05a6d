/*
 * Holds the place that table loads, saves and key index reads go through, and the folder's version
 * of it, which passes each call on to the table's own functions. The shared pointer inside
 * current() is the state behind all three public functions.
 */
#include "storage/RegistryPlace.h"

#include "storage/KeyIndex.h"
#include "storage/RecordStream.h"
#include "storage/TableDescriptor.h"

namespace {

// The working directory's files, through each table's own protocols.
class FolderPlace final : public RegistryPlace {
  public:
    bool isFolder() const override { return true; }
    std::string describe() const override { return {}; }
    LoadOutcome load(const TableInfo& table, TStringGrid& grid) override {
        return table.loadKeeping(grid);
    }
    LoadOutcome loadRows(const TableInfo& table, TStringGrid& grid) override {
        return table.loadOutcome(grid);
    }
    SaveOutcome save(const TableInfo& table, const TStringGrid& grid,
                     const ReplaceOptions& options) override {
        return table.saveOutcome(grid, options);
    }
    FileIdentity identityNow(const TableInfo& table) override { return identityOf(table.file); }
    std::unique_ptr<KeyIndex> readKeyIndex(const TableInfo& table,
                                           std::shared_ptr<const KeyIndex>& kept) override {
        return table.readKeyIndex(kept);
    }
};

// Returns the pointer itself by reference, so that setRegistryPlace can assign through it.
std::shared_ptr<RegistryPlace>& current() {
    static std::shared_ptr<RegistryPlace> place = std::make_shared<FolderPlace>();
    return place;
}

}  // namespace

// The reference does not keep the place alive; a caller that must outlast a change of place holds
// sharedRegistryPlace() instead.
RegistryPlace& registryPlace() { return *current(); }

std::shared_ptr<RegistryPlace> sharedRegistryPlace() { return current(); }

void setRegistryPlace(std::shared_ptr<RegistryPlace> place) {
    // Nothing changes in these cases, so the kept key indexes stay valid.
    if (place == current() || (!place && current()->isFolder())) return;
    if (!place) place = std::make_shared<FolderPlace>();
    current() = std::move(place);
    forgetKeyIndexes();
}
