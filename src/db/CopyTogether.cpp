/*
 * Reads several COPY parts side by side and falls back to the caller's connection for those that
 * could not run beside it. Each thread opens its own connection, takes the part's lock, joins the
 * snapshot and copies, then marks its part as read. Once all threads are joined, the parts left
 * unmarked are read one after another on db. The calling thread uses db for meanwhile in the
 * meantime, so no worker touches it.
 */
#include "db/CopyTogether.h"

#include <memory>
#include <thread>

namespace {

std::optional<ServerError> runOn(Connection& db, const std::string& sql,
                                 const std::vector<std::optional<std::string>>& params = {}) {
    Result result = db.exec(sql, params);
    if (!result.ok()) return result.error();
    return std::nullopt;
}

std::optional<ServerError> readPart(Connection& db, CopyOutPart& part) {
    if (!part.setup.empty()) {
        if (auto error = runOn(db, part.setup, part.setupParams)) return error;
    }
    return db.copyOut(part.sql, part.line);
}

// A snapshot's name as the server makes them: hexadecimal groups parted by dashes. SET
// TRANSACTION SNAPSHOT takes no parameter, so the name is spliced in, and only such a name.
bool isSnapshotName(const std::string& name) {
    // A quote cannot pass this test, so the name cannot end the SQL literal it is put into.
    if (name.empty()) return false;
    for (const char c : name) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex && c != '-') return false;
    }
    return true;
}

// A part read on a connection of its own; fallBack when its lock was not free at once.
struct BesideRead {
    bool fallBack = false;
    std::optional<ServerError> error;
};

// The order is fixed: the snapshot must be set before the transaction's first query, and the
// part's setup may be one, so setup comes after it. Joining a snapshot also needs REPEATABLE READ
// or stricter, hence the two BEGIN forms. An early return rolls the transaction back.
BesideRead readBeside(Connection& db, const std::string& snapshot, CopyOutPart& part) {
    BesideRead read;
    Transaction transaction(db, snapshot.empty() ? "BEGIN READ ONLY"
                                                 : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (transaction.beginError()) {
        read.error = transaction.beginError();
        return read;
    }
    // Before the snapshot is set: a lock takes none.
    if (!part.lock.empty()) {
        if (auto error = runOn(db, part.lock)) {
            // Only a lock that was not free sends the part back to db. Any other error here, such
            // as a missing privilege, is the part's final result.
            read.fallBack = error->lockTimedOut();  // lock_not_available
            read.error = error;
            return read;
        }
    }
    if (!snapshot.empty()) {
        if (auto error = runOn(db, "SET TRANSACTION SNAPSHOT '" + snapshot + "'")) {
            read.error = error;
            return read;
        }
    }
    read.error = readPart(db, part);
    if (!read.error) read.error = transaction.commit();
    return read;
}

}  // namespace

std::optional<ServerError> copyOutTogether(
    Connection& db, std::span<CopyOutPart> parts, const std::string& snapshot,
    const std::function<std::optional<ServerError>()>& meanwhile) {
    if (!snapshot.empty() && !isSnapshotName(snapshot)) {
        return ServerError{"", "not a snapshot's name: " + snapshot};
    }
    std::vector<std::optional<ServerError>> errors(parts.size());
    // Each thread writes only its own element, so no mutex is needed. The elements are char
    // because vector<bool> packs neighbours into shared bytes, which threads could not write
    // independently.
    std::vector<char> opened(parts.size(), 0);
    std::optional<ServerError> meanwhileError;
    // A single part with no meanwhile gains nothing from a second connection and goes straight to
    // the loop on db.
    if (parts.size() > 1 || (meanwhile && !parts.empty())) {
        const Connection::Settings settings = db.settingsOfAnother();
        std::vector<std::thread> threads;
        threads.reserve(parts.size());
        for (std::size_t k = 0; k < parts.size(); ++k) {
            threads.emplace_back([&, k] {
                std::string ignored;
                std::unique_ptr<Connection> own = Connection::open(settings, ignored);
                // The element of opened stays 0, which leaves the part to db; the reason the
                // connection failed is not reported.
                if (!own) return;
                const BesideRead read = readBeside(*own, snapshot, parts[k]);
                if (read.fallBack) return;
                // Set even when the read failed: line may already have had some rows, and a second
                // read on db would hand them over again.
                opened[k] = 1;
                errors[k] = read.error;
                if (parts[k].done) parts[k].done();
            });
        }
        if (meanwhile) meanwhileError = meanwhile();
        for (std::thread& thread : threads) thread.join();
    } else if (meanwhile) {
        meanwhileError = meanwhile();
    }
    // After a failure of meanwhile db's transaction takes no more statements.
    for (std::size_t k = 0; k < parts.size() && !meanwhileError; ++k) {
        if (opened[k]) continue;
        errors[k] = readPart(db, parts[k]);
        if (parts[k].done) parts[k].done();
    }
    // The order of parts decides, not the order in time: if part 2 fails before part 0 does, part
    // 0's error is returned.
    for (std::optional<ServerError>& error : errors) {
        if (error) return error;
    }
    return meanwhileError;
}

// nullopt with error unset means the server can give no snapshot, and with error set that a
// statement failed. Recovery is asked about first because a failed export would abort db's
// transaction. The name is good only while that transaction stays open.
std::optional<std::string> exportedSnapshot(Connection& db, std::optional<ServerError>& error) {
    Result recovery = db.exec("SELECT pg_is_in_recovery()");
    if (!recovery.ok()) {
        error = recovery.error();
        return std::nullopt;
    }
    if (recovery.rows() != 1 || recovery.value(0, 0) != "f") return std::nullopt;
    Result exported = db.exec("SELECT pg_export_snapshot()");
    if (!exported.ok()) {
        error = exported.error();
        return std::nullopt;
    }
    if (exported.rows() != 1) return std::nullopt;
    return std::string(exported.value(0, 0));
}
