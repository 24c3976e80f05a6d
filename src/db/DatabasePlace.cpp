/*
 * Loads and saves the registry's tables in a database while speaking to callers in the terms used
 * for files, with a table's version carried in a FileIdentity. The work on rows is left to the
 * DatabaseTable of each table; this code adds the snapshot around it and the identities. known_
 * holds the last version met for a table: loads, saves and index reads set it, noteSaved raises
 * it, and identityNow answers from it before asking the server.
 */
#include "db/DatabasePlace.h"

#include <charconv>

#include "db/DatabaseTable.h"
#include "db/Schema.h"
#include "storage/KeyIndex.h"

namespace {

// Leaves one blank row rather than none.
void emptyGrid(TStringGrid& grid, int columns) {
    grid.setRowCount(1);
    for (int col = 0; col < columns; ++col) grid.setCells(col, 0, AnsiString());
}

}  // namespace

std::shared_ptr<DatabasePlace> DatabasePlace::open(const std::string& target, std::string& error) {
    std::unique_ptr<Connection> db = Connection::open(target, error);
    if (!db) return nullptr;
    std::optional<ServerError> failure;
    const std::optional<int> version = schemaVersionOf(*db, failure);
    if (!version) {
        error = failure->message;
        return nullptr;
    }
    // Version 0 stands for a database without the registry's tables. Anything from there up to
    // kSchemaVersion is opened, so an older schema is accepted and only a newer one refused.
    if (*version == 0) {
        error = "the database holds no registry yet: make its tables with --init-database";
        return nullptr;
    }
    if (*version > kSchemaVersion) {
        error = "the database's registry was made by a newer version of the program (schema " +
                std::to_string(*version) + ")";
        return nullptr;
    }
    return std::shared_ptr<DatabasePlace>(new DatabasePlace(std::move(db), target));
}

FileIdentity DatabasePlace::identityOfVersion(std::int64_t version) {
    // The version stands where a file's size would; nothing else of a file applies.
    FileIdentity identity;
    // Tells a known version from none at all: versionOf gives nothing for an identity that does
    // not exist, whatever its size.
    identity.exists = true;
    identity.size = static_cast<std::uint64_t>(version);
    return identity;
}

std::optional<std::int64_t> DatabasePlace::versionOf(const FileIdentity& identity) {
    if (!identity.exists) return std::nullopt;
    return static_cast<std::int64_t>(identity.size);
}

// The payload is a table's key, a space and a version. It is split at the last space, so a key may
// hold spaces itself: "a b 12" gives "a b" and 12. The number must be used up to its end, so "a
// 12x" and "a " are both turned down, as is a key no registry table has.
std::optional<DatabasePlace::SavedNotice> DatabasePlace::savedNotice(std::string_view payload) {
    const std::size_t space = payload.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view name = payload.substr(0, space);
    const std::string_view number = payload.substr(space + 1);
    SavedNotice notice;
    const auto [end, failed] =
        std::from_chars(number.data(), number.data() + number.size(), notice.version);
    if (failed != std::errc() || end != number.data() + number.size()) return std::nullopt;
    for (const TableInfo* table : registryTables()) {
        if (tableKey(*table) == name) notice.table = table;
    }
    if (notice.table == nullptr) return std::nullopt;
    return notice;
}

// Moves forward only, since a notice may arrive after a later version is already known: with 5
// known, 4 changes nothing and 6 is taken. A table not met before starts at 0.
void DatabasePlace::noteSaved(const TableInfo& table, std::int64_t version) {
    std::int64_t& known = known_[&table];
    if (version > known) known = version;
}

// Rows and dump are two separate reads, and one snapshot keeps another session's save from falling
// between them. The version is noted only once both reads and the commit have succeeded.
LoadOutcome DatabasePlace::load(const TableInfo& table, TStringGrid& grid) {
    const DatabaseTable& protocols = databaseTableOf(table);
    // The rows shown and the bytes kept for a merge are of the same version.
    Transaction snapshot(*db_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const DatabaseLoad loaded = protocols.load(*db_, grid);
    if (loaded.outcome.status != LoadOutcome::Status::Read) return loaded.outcome;
    std::string text;
    std::optional<ServerError> error = protocols.dump(*db_, text);
    if (!error) error = snapshot.commit();
    if (error) {
        // The first read has already filled the grid, so it is emptied to keep a failed load from
        // showing rows.
        emptyGrid(grid, table.columnCount());
        return database_detail::loadFailure(*error);
    }
    LoadOutcome outcome = loaded.outcome;
    outcome.identity = identityOfVersion(loaded.version);
    outcome.bytes = std::make_shared<const std::string>(std::move(text));
    known_[&table] = loaded.version;
    return outcome;
}

// Unlike load, makes no dump and leaves bytes unset, so its outcome offers no base for a merge.
LoadOutcome DatabasePlace::loadRows(const TableInfo& table, TStringGrid& grid) {
    const DatabaseLoad loaded = databaseTableOf(table).load(*db_, grid);
    LoadOutcome outcome = loaded.outcome;
    if (outcome.status == LoadOutcome::Status::Read) {
        outcome.identity = identityOfVersion(loaded.version);
        known_[&table] = loaded.version;
    }
    return outcome;
}

SaveOutcome DatabasePlace::save(const TableInfo& table, const TStringGrid& grid,
                                const ReplaceOptions& options) {
    const DatabaseTable& protocols = databaseTableOf(table);
    // Stays empty when the caller expects nothing in particular; an identity of version 7 gives 7.
    std::optional<std::int64_t> expected;
    // A table that could not be read has no version a save could still match.
    if (options.expected) expected = versionOf(*options.expected).value_or(-1);
    // The save gives the rows as stored, as a dump would read them back: the base of a later
    // merge.
    DatabaseSave saved = protocols.save(*db_, grid, expected);
    // The save was refused, but it learned the version now stored. Noting it lets identityNow
    // report the change without a query.
    if (saved.outcome.status == SaveOutcome::Status::ChangedOnDisk) noteSaved(table, saved.version);
    if (!saved.outcome.ok()) return saved.outcome;
    saved.outcome.written = identityOfVersion(saved.version);
    known_[&table] = saved.version;
    return saved.outcome;
}

// A known version is returned without asking the server, so saves by other sessions show here only
// after noteSaved. When the query fails nothing is stored, and the next call asks again.
FileIdentity DatabasePlace::identityNow(const TableInfo& table) {
    if (const auto found = known_.find(&table); found != known_.end()) {
        return identityOfVersion(found->second);
    }
    std::optional<ServerError> error;
    const std::optional<std::int64_t> version =
        database_detail::tableVersion(*db_, table, false, error);
    if (!version) return {};
    known_[&table] = *version;
    return identityOfVersion(*version);
}

// nullptr means either that the table has no key index or that kept is still current; in both
// cases kept is left alone. Otherwise kept is released and the new index returned.
std::unique_ptr<KeyIndex> DatabasePlace::readKeyIndex(const TableInfo& table,
                                                      std::shared_ptr<const KeyIndex>& kept) {
    const DatabaseTable& protocols = databaseTableOf(table);
    if (protocols.keyIndex == nullptr) return nullptr;
    // Version and rows must come from one snapshot, or the index could carry the identity of a
    // version whose rows it does not hold.
    Transaction snapshot(*db_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    std::optional<ServerError> error;
    const std::optional<std::int64_t> version =
        database_detail::tableVersion(*db_, table, false, error);
    const FileIdentity identity = version ? identityOfVersion(*version) : FileIdentity{};
    // Without a version nothing can be compared, so kept is never taken as current then.
    if (kept && version && kept->identity().sameAs(identity)) return nullptr;
    kept.reset();
    // Unreadable: an index of no rows, which resolves nothing, as for a file not there.
    std::unique_ptr<KeyIndex> index = protocols.keyIndex(*db_, error, identity);
    (void)snapshot.commit();
    if (version) known_[&table] = *version;
    return index;
}
