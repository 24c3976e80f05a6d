/*
 * Finds the rows of a grid that share a key through an index of key hashes. The first question
 * sorts a pair of hash and row for each keyed row; later changes leave that array alone and are
 * noted beside it: left_ masks old entries, changed_ holds rows waiting, and joined_ lists rows
 * under their new hash. keyChanging must run before the cell is overwritten, since it finds the
 * old entry by the old text; the next rowsOf takes the new text in.
 */
#include "app/rows/GridKeys.h"

#include <absl/hash/hash.h>

#include <algorithm>
#include <string_view>

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/TableDescriptor.h"

namespace {

// Folds the upper half of the 64-bit hash into the lower one: 0x0000000200000005 gives 5 ^ 2 = 7.
std::uint32_t hashOf(const AnsiString& key) {
    const std::uint64_t hash = absl::Hash<std::string_view>{}(std::string_view(key.str()));
    return static_cast<std::uint32_t>(hash ^ hash >> 32);
}

}  // namespace

std::optional<AnsiString> gridKeyOf(const TableInfo& table, const TStringGrid& grid, int row) {
    const AnsiString& text = grid.Cells(table.keyColumn, row);
    if (table.kindOf(table.keyColumn) != ColumnKind::KeyNumber) {
        if (Trim(text).IsEmpty()) return std::nullopt;
        // The text goes back untrimmed: blanks at its ends count when keys are compared, and Trim
        // only decides whether there is a key.
        return text;
    }
    const std::optional<std::uint32_t> number = parseNumber(text);
    if (!number || *number == 0) return std::nullopt;
    return AnsiString(*number);
}

void GridKeys::forget() {
    read_ = false;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<Entry>().swap(sorted_);
    left_ = {};
    joined_ = {};
    changed_.clear();
}

void GridKeys::takeInChanged(const TableInfo& table, const TStringGrid& grid) {
    if (!read_) {
        changed_.clear();
        read_ = true;
        if (table.keyColumn < 0) return;
        sorted_.reserve(static_cast<std::size_t>(grid.RowCount()));
        for (int row = 0; row < grid.RowCount(); ++row) {
            if (std::optional<AnsiString> key = gridKeyOf(table, grid, row)) {
                sorted_.push_back({hashOf(*key), row});
            }
        }
        std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.row < b.row;
        });
        return;
    }
    std::sort(changed_.begin(), changed_.end());
    // A row changed twice waits here twice, and would otherwise be listed twice under its key.
    changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
    for (const int row : changed_) {
        if (row >= grid.RowCount()) continue;
        if (std::optional<AnsiString> key = gridKeyOf(table, grid, row)) {
            std::vector<int>& rows = joined_[hashOf(*key)];
            rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
        }
    }
    changed_.clear();
}

std::vector<int> GridKeys::rowsOf(const TableInfo& table, const TStringGrid& grid,
                                  const AnsiString& key) {
    takeInChanged(table, grid);
    std::vector<int> rows;
    if (table.keyColumn < 0) return rows;
    const std::uint32_t hash = hashOf(key);
    const auto holdsKey = [&](int row) {
        if (row >= grid.RowCount()) return false;
        const std::optional<AnsiString> held = gridKeyOf(table, grid, row);
        return held && *held == key;
    };
    const auto first = std::partition_point(sorted_.begin(), sorted_.end(),
                                            [&](const Entry& e) { return e.hash < hash; });
    for (auto at = first; at != sorted_.end() && at->hash == hash; ++at) {
        // A row changed from A to B and back to A has its old entry here and another in joined_;
        // skipping left_ keeps it from appearing twice.
        if (!left_.contains(at->row) && holdsKey(at->row)) rows.push_back(at->row);
    }
    if (const auto found = joined_.find(hash); found != joined_.end()) {
        const std::size_t before = rows.size();
        for (const int row : found->second) {
            if (holdsKey(row)) rows.push_back(row);
        }
        // Both runs are ascending: 2, 9 and then 4 merge into 2, 4, 9.
        std::inplace_merge(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(before),
                           rows.end());
    }
    return rows;
}

void GridKeys::keyChanging(const TableInfo& table, const TStringGrid& grid, int row) {
    // Before the first reading there is nothing to correct: that reading will see the new text.
    if (!read_ || table.keyColumn < 0) return;
    // A row changed twice before it is taken in again is out of both already, and the key it
    // holds meanwhile finds no entry of it.
    if (std::optional<AnsiString> key = gridKeyOf(table, grid, row)) {
        const auto found = joined_.find(hashOf(*key));
        const auto at = found == joined_.end()
                            ? std::vector<int>::iterator()
                            : std::lower_bound(found->second.begin(), found->second.end(), row);
        if (found != joined_.end() && at != found->second.end() && *at == row) {
            found->second.erase(at);
            if (found->second.empty()) joined_.erase(found);
        } else {
            left_.insert(row);
        }
    }
    // Noted even if the row held no key, as the new text may give it one.
    changed_.push_back(row);
}

bool GridKeys::repeated(const TableInfo& table, const TStringGrid& grid, int row) {
    if (table.keyColumn < 0) return false;
    const std::optional<AnsiString> key = gridKeyOf(table, grid, row);
    if (!key) return false;
    return rowsOf(table, grid, *key).size() > 1;
}
