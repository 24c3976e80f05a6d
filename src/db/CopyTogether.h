#pragma once

// Several COPY ... TO STDOUT read at once, each on a connection and a thread of its own: a
// server runs one process per query, so a read of a large table waits on one processor
// unless it is cut into parts read side by side.
//
//   copyOutTogether(db, parts, snapshot)
//       Runs every part: each on another connection to db's server (Connection::another) and a
//       thread of its own, and those no connection could be opened for on db itself, after
//       the others (all of them, when there is one part). On another connection a part first
//       takes its lock without waiting, and is read on db when it cannot: a lock queued
//       behind another session's request (a save waiting for a table db holds) would wait for
//       db itself, which waits for the part. A part's setup statement runs first on its connection, with its parameters
//       (a COPY takes none, so what it needs it reads back with current_setting). snapshot,
//       when not empty, is one db exported (pg_export_snapshot, from a transaction that stays
//       open until this returns): the other connections read in it, so that every part sees
//       what db sees. Returns the first error in the order of parts, or nothing.
//
// A part's line is called on the part's thread, with each row as Connection::copyOut gives
// it; parts must not share what their lines write to. A part's done, when given, is called on
// the same thread once the part is read for good, whether or not its read failed: not when
// its read moves to db, nor for a part left unread after meanwhile failed. It must not throw.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/Connection.h"

struct CopyOutPart {
    std::string lock;   // "LOCK TABLE ... IN ACCESS SHARE MODE NOWAIT" of what it reads
    std::string setup;  // empty: none
    std::vector<std::optional<std::string>> setupParams;
    std::string sql;
    std::function<void(std::string_view)> line;
    std::function<void()> done;
};

//   meanwhile, when given, runs on the calling thread, with db, while the other connections
//   read (first, when there are none); its error comes after the parts', and when it fails
//   no part is read on db.
std::optional<ServerError> copyOutTogether(
    Connection& db, std::span<CopyOutPart> parts, const std::string& snapshot = {},
    const std::function<std::optional<ServerError>()>& meanwhile = {});

// The snapshot of db's transaction for copyOutTogether (pg_export_snapshot), or nullopt where
// none can be exported: a server in recovery, a standby, gives none. A failure is the
// server's error, which ends db's transaction.
std::optional<std::string> exportedSnapshot(Connection& db, std::optional<ServerError>& error);
