#pragma once

// Changing a saved key everywhere it is named: the references of other tables' files follow a
// record whose key was changed, so that renaming a model or renumbering an owner loses none of
// the records that name it.

#include <span>
#include <vector>

#include "storage/KeyCarry.h"
#include "storage/TableDescriptor.h"

// What carrying changed keys did in one referring table's file.
struct CarriedKeys {
    const TableInfo* table = nullptr;  // the referring table
    KeyCarry carry;
};

// Rewrites, in each table of tables that refers to referred, the references that name a key
// of changes (as referred's finder matches keys) to name its new key, each file atomically
// with a backup (kBackupsKept) and under the folder's lock, and only the bytes of those
// fields. Files that name no changed key are not touched and are not listed. Stops at the
// first file that could not be replaced: the list then ends with it (its outcome says why),
// and the files after it were not looked at; those before it are changed.
std::vector<CarriedKeys> carryKeyChanges(std::span<const TableInfo* const> tables,
                                         const TableInfo& referred,
                                         std::span<const KeyChange> changes);
