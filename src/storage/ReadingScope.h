#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <typeindex>
#include <unordered_map>

class KeyIndex;
struct TableInfo;

// While a ReadingScope lives, lookups into a referenced table file read that file once and
// answer every later lookup of the same table from that one reading. Loaders and savers open
// one for the length of their call, so that a load of many rows does not read the referenced
// files once per row; nothing outlives the call, so the next load or save sees the files as
// they are then. Scopes nest: an inner one shares the outermost one's readings. The loads and
// saves of tables that refer to others take key indexes from the scope (keyIndex) rather than
// records, and leave them for the window to keep using after the scope (KeyIndex.h).
//
// Outside a scope, every lookup reads its file from the start: a record constructor that
// resolves references (a model's or a vehicle's, from a grid row or from its keys) reads the
// referenced files each time it runs, unless a scope is open around it.
//
// Scopes are for one thread: the one that runs every load and save (the window's). The scope
// in force is a plain global, neither locked nor per thread. The threads that read several
// files at once (readKeyIndexes) never look at it.
class ReadingScope {
  public:
    // What a scope keeps of one table: built on first use, dropped with the scope.
    class Reading {
      public:
        virtual ~Reading() = default;
    };

    ReadingScope();
    ~ReadingScope();
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

    // The scope in force, or nullptr: then every lookup reads its file anew.
    static ReadingScope* current();

    // Whether a reading of a file of this many bytes keeps its records as read, rather than
    // reading each again from the file's bytes when it is looked up: only small files do.
    static bool keepsRecords(std::size_t fileBytes);

    // The reading of type R in this scope, built with R's default constructor on first use.
    template <class R>
    const R& reading() {
        auto found = readings_.find(std::type_index(typeid(R)));
        if (found == readings_.end()) {
            // R's constructor may itself look up other tables in this scope.
            auto built = std::make_unique<R>();
            found = readings_.emplace(std::type_index(typeid(R)), std::move(built)).first;
        }
        return static_cast<const R&>(*found->second);
    }

    // The key index of a keyed table's file (KeyIndex.h), read afresh on first use in this
    // scope and left in the window's keeping for after it.
    const KeyIndex& keyIndex(const TableInfo& table);

    // The key indexes of these tables' files, those not yet read in this scope read at once
    // (readKeyIndexesAfresh, whileWaiting called as it says); keyIndex then gives each.
    void readKeyIndexes(std::span<const TableInfo* const> tables,
                        const std::function<void()>& whileWaiting = {});

  private:
    std::unordered_map<std::type_index, std::unique_ptr<Reading>> readings_;
    std::unordered_map<const TableInfo*, std::shared_ptr<const KeyIndex>> keyIndexes_;
    bool inForce_ = false;
};
