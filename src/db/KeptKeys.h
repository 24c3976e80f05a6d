#pragma once

// Key indexes of the tables others refer to, each kept with the version of its table it was
// read at, so that the loads and saves on one connection use an index again while its table
// stays at that version: every save and import counts a table's version up (Schema.h), so the
// same version holds the same rows. A save or load asks the versions in its own snapshot or
// under its lock, where they hold for the rest of it. Owned by its connection
// (Connection::keptKeys), for the thread that uses that.
//
//   find(table, version)         the index kept of table at version, or nullptr
//   keep(table, version, index)  keeps index in place of what was kept of table

#include <cstdint>
#include <memory>
#include <unordered_map>

class KeyIndex;
struct TableInfo;

class KeptKeys {
  public:
    std::shared_ptr<const KeyIndex> find(const TableInfo& table, std::int64_t version) const {
        const auto found = kept_.find(&table);
        if (found == kept_.end() || found->second.version != version) return nullptr;
        return found->second.index;
    }
    void keep(const TableInfo& table, std::int64_t version, std::shared_ptr<const KeyIndex> index) {
        kept_[&table] = Entry{version, std::move(index)};
    }

  private:
    struct Entry {
        std::int64_t version = 0;
        std::shared_ptr<const KeyIndex> index;
    };
    std::unordered_map<const TableInfo*, Entry> kept_;
};
