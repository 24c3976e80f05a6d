/*
 * Asks each table in turn to carry the changed keys into its own file, and gathers the results
 * that touched records.
 */
#include "tables/KeyChanges.h"

#include "storage/AtomicFile.h"

std::vector<CarriedKeys> carryKeyChanges(std::span<const TableInfo* const> tables,
                                         const TableInfo& referred,
                                         std::span<const KeyChange> changes) {
    std::vector<CarriedKeys> carried;
    ReplaceOptions options;
    options.keepBackups = kBackupsKept;
    for (const TableInfo* table : tables) {
        KeyCarry carry = table->carryKeys(referred, changes, options);
        if (carry.records == 0) continue;
        // Read before the move below, which leaves carry unfit to ask; a failed carry is still
        // listed.
        const bool ok = carry.ok();
        carried.push_back({table, std::move(carry)});
        if (!ok) break;
    }
    return carried;
}
