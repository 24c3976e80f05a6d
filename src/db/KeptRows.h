#pragma once

// What a connection last read or wrote of a table's rows, with the table's version: for each
// row of the grid it loaded or saved, the position the row is stored at (kNotStored for a row
// the save left out) and a hash of its stored cells. A save of a table still at that version
// compares each row of its grid with the one that grid row was and writes only the rows that
// differ (DatabaseTable.h); a table at another version is written whole. Owned by its
// connection (Connection::keptRows), for the thread that uses that.
//
//   find(table, version)               the rows kept of table at version, or nullptr
//   keep(table, version, rows)         keeps rows in place of what was kept of table (rows
//                                      read: they are of a committed version)
//   keepOnCommit(table, version, rows) the same once the transaction open now commits (rows
//                                      written); what was kept of table goes at once, since
//                                      the save may have changed the rows at its version
//   committed(), rolledBack()          the end of that transaction (Transaction calls them)

#include <absl/hash/hash.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TableInfo;

// 128 bits, so that a row changed is never taken for the row it replaced by chance.
struct RowHash {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const RowHash&) const = default;
};

// The hash of a row's cells (AnsiStrings, or anything with str()), each by its bytes and
// length.
template <class Cells>
RowHash rowHashOf(const Cells& cells) {
    RowHash hash{0x6b43a9b5f2e1c3d7, 0x1f83d9abfb41bd6b};
    for (const auto& cell : cells) {
        const std::string_view text(cell.str());
        hash.low = absl::HashOf(hash.low, text);
        hash.high = absl::HashOf(text, hash.high);
    }
    return hash;
}

struct KeptRow {
    static constexpr std::int64_t kNotStored = -1;
    std::int64_t position = kNotStored;
    RowHash hash;
    bool stored() const { return position != kNotStored; }
};
using KeptRowList = std::vector<KeptRow>;

class KeptRows {
  public:
    const KeptRowList* find(const TableInfo& table, std::int64_t version) const {
        const auto found = kept_.find(&table);
        if (found == kept_.end() || found->second.version != version) return nullptr;
        return found->second.rows.get();
    }
    void keep(const TableInfo& table, std::int64_t version, std::shared_ptr<const KeptRowList> rows) {
        kept_[&table] = Entry{version, std::move(rows)};
    }
    void keepOnCommit(const TableInfo& table, std::int64_t version,
                      std::shared_ptr<const KeptRowList> rows) {
        kept_.erase(&table);
        pending_[&table] = Entry{version, std::move(rows)};
    }
    void committed() {
        for (auto& [table, entry] : pending_) kept_[table] = std::move(entry);
        pending_.clear();
    }
    void rolledBack() { pending_.clear(); }

  private:
    struct Entry {
        std::int64_t version = 0;
        std::shared_ptr<const KeptRowList> rows;
    };
    std::unordered_map<const TableInfo*, Entry> kept_;
    std::unordered_map<const TableInfo*, Entry> pending_;
};
