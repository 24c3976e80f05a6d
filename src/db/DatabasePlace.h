#pragma once

// A registry that lives in a PostgreSQL database (Schema.h), as the place the window loads,
// saves and judges rows in (RegistryPlace.h), over one connection of its own.
//
//   std::shared_ptr<DatabasePlace> DatabasePlace::open(target, error)
//       Connects to target (a URI, key=value settings or a service name: Connection.h) and
//       checks that the database holds the registry's schema; nullptr and error set when it
//       cannot, or when the schema is missing or newer than this program's.
//
// A table's identity here is its version: the count of its saves, which the change check of
// a save compares (identityOfVersion); its bytes are its rows as its file would hold them. A
// load reads the rows and those bytes from one snapshot; a save writes and keeps the version it
// replaced in one transaction, under the registry's advisory lock, and gives the bytes of the
// rows it stored.
// The versions of the other tables are known from this place's own loads and saves and from
// noteSaved (the notifications other clerks' saves send): identityNow asks the server only
// for a table it has not heard of yet. Files beside the tables are not kept here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/Connection.h"
#include "storage/RegistryPlace.h"

class DatabasePlace final : public RegistryPlace {
  public:
    static std::shared_ptr<DatabasePlace> open(const std::string& target, std::string& error);

    // The connection target it was opened with, for another connection to the same registry.
    const std::string& target() const { return target_; }

    bool isFolder() const override { return false; }
    std::string describe() const override { return db_->describe(); }
    LoadOutcome load(const TableInfo& table, TStringGrid& grid) override;
    LoadOutcome loadRows(const TableInfo& table, TStringGrid& grid) override;
    SaveOutcome save(const TableInfo& table, const TStringGrid& grid,
                     const ReplaceOptions& options) override;
    FileIdentity identityNow(const TableInfo& table) override;
    std::unique_ptr<KeyIndex> readKeyIndex(const TableInfo& table,
                                           std::shared_ptr<const KeyIndex>& kept) override;

    // A save of table made version the newest, as a notification told.
    void noteSaved(const TableInfo& table, std::int64_t version);

    static FileIdentity identityOfVersion(std::int64_t version);
    // The version an identity from this place stands for; nullopt for one that is not
    // (a table that could not be read).
    static std::optional<std::int64_t> versionOf(const FileIdentity& identity);

    // A save announced on kSavedChannel: its table and the version it made; nullopt for a
    // payload that names no table of the registry.
    struct SavedNotice {
        const TableInfo* table = nullptr;
        std::int64_t version = 0;
    };
    static std::optional<SavedNotice> savedNotice(std::string_view payload);

  private:
    DatabasePlace(std::unique_ptr<Connection> db, std::string target)
        : db_(std::move(db)), target_(std::move(target)) {}

    std::unique_ptr<Connection> db_;
    std::string target_;
    std::unordered_map<const TableInfo*, std::int64_t> known_;  // the newest version heard of
};
