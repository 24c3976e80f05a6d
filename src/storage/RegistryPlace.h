#pragma once

// Where the registry's tables live: the files of the working directory (the default, and
// what every table's own protocols read and write), or another place such as a database
// server. Whoever loads, saves or judges rows of the window asks the place in use, never the
// working directory directly, so that one window works on either.
//
//   RegistryPlace& registryPlace()
//       The place in use; the folder until setRegistryPlace gives another.
//   setRegistryPlace(place)
//       Makes place the one in use (nullptr: the folder again) and forgets the kept key
//       indexes, which were read from the place left.
//
// A table's identity (FileIdentity) is the place's own token of one version of the table:
// a folder's is the file's stat and hash; another place says what it stands for. Two
// identities from the same place compare with sameAs. For the one thread that runs the loads
// and saves.

#include <memory>
#include <string>

#include "platform/TStringGrid.h"
#include "storage/AtomicFile.h"
#include "storage/Outcome.h"

struct TableInfo;
class KeyIndex;

class RegistryPlace {
  public:
    RegistryPlace() = default;
    virtual ~RegistryPlace() = default;
    RegistryPlace(const RegistryPlace&) = delete;
    RegistryPlace& operator=(const RegistryPlace&) = delete;

    // True for the working directory's files.
    virtual bool isFolder() const = 0;
    // Which registry this is, for the title and the status line (never a password); empty
    // for the folder, which the window names by its path.
    virtual std::string describe() const = 0;

    // The table into grid, as TableInfo::loadKeeping fills it: the outcome's identity says
    // which version the rows are of, its bytes are that version as the table's file would
    // hold it (the base of a later merge).
    virtual LoadOutcome load(const TableInfo& table, TStringGrid& grid) = 0;
    // The same rows without the bytes, for a look at a table (TableInfo::loadOutcome).
    virtual LoadOutcome loadRows(const TableInfo& table, TStringGrid& grid) = 0;
    // The grid written as TableInfo::saveOutcome writes it: the rows that pass the rule;
    // refused (ChangedOnDisk) when options.expected is given and the table is no longer that
    // version. Written: the outcome's identity and bytes are of the version now stored.
    virtual SaveOutcome save(const TableInfo& table, const TStringGrid& grid,
                             const ReplaceOptions& options) = 0;
    // The table's identity now, as far as the place can tell cheaply (a stat; the last
    // version a database told of): called for every judgement of a kept key index.
    virtual FileIdentity identityNow(const TableInfo& table) = 0;
    // A keyed table's key index read afresh, as TableInfo::readKeyIndex reads it (nullptr:
    // kept is still the one).
    virtual std::unique_ptr<KeyIndex> readKeyIndex(const TableInfo& table,
                                                   std::shared_ptr<const KeyIndex>& kept) = 0;

    // Whether files beside the tables can be kept there: the edit journals, the recovery
    // files, and key changes carried into the referring tables' files.
    virtual bool keepsFilesBeside() const { return isFolder(); }
};

RegistryPlace& registryPlace();
std::shared_ptr<RegistryPlace> sharedRegistryPlace();
void setRegistryPlace(std::shared_ptr<RegistryPlace> place);
