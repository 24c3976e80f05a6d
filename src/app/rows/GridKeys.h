#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"

struct TableInfo;

// The key of row as the table's finder compares it: a number by the cell rule, else the text;
// nullopt for a row that holds none (a blank text, a number that is not one or 0).
std::optional<AnsiString> gridKeyOf(const TableInfo& table, const TStringGrid& grid, int row);

// The rows of each key of a grid, found once and kept for later judgings, and kept up to date
// one key cell at a time: whoever changes a key cell says so before (keyChanging), and whoever
// moves rows (inserts or removes them above others) must forget it. Rows added at the end are
// empty and hold no key: nothing to forget then.
//
// What is kept costs eight bytes a row: a 32-bit hash of each row's key, sorted, and the rows
// whose keys changed since, apart. Every row found by its hash is looked at in the grid, so a
// hash shared by two keys never joins their rows; among a million keys a hash is shared by a
// few, which costs a look at another row now and then.
class GridKeys {
  public:
    // The rows of grid that hold key (as gridKeyOf gives it), ascending; the first use reads
    // every row of the grid.
    std::vector<int> rowsOf(const TableInfo& table, const TStringGrid& grid, const AnsiString& key);
    void forget();
    // The key cell of row is about to change (the grid still holds its old text): the row
    // leaves the rows of its old key now and joins those of its new one when next asked. A
    // paste of many rows thus costs a look at each pasted key, never a new pass over the grid.
    void keyChanging(const TableInfo& table, const TStringGrid& grid, int row);
    // True if another row of grid has the key of row.
    bool repeated(const TableInfo& table, const TStringGrid& grid, int row);

  private:
    struct Entry {
        std::uint32_t hash;
        std::int32_t row;
    };
    void takeInChanged(const TableInfo& table, const TStringGrid& grid);

    bool read_ = false;
    std::vector<Entry> sorted_;      // by hash, then row
    absl::flat_hash_set<int> left_;  // rows of sorted_ whose key changed
    absl::flat_hash_map<std::uint32_t, std::vector<int>> joined_;  // rows taken in since, ascending
    std::vector<int> changed_;  // rows out of both until their new keys are taken in
};
