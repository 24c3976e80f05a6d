#pragma once

// One connection to a PostgreSQL server through libpq, and the results it gives.
//
//   std::unique_ptr<Connection> Connection::open(target, error)
//       Connects to target: a connection URI ("postgresql://clerk@office/registry") or
//       key=value settings ("service=registry"), or a bare service name from a service file.
//       Whatever target leaves out libpq takes from the PG* variables, the service files and
//       ~/.pgpass, so no password need ever stand on a command line or in settings; TLS is
//       used where the server offers it (libpq's sslmode=prefer, unless target says more).
//       The session speaks Windows-1251, the bytes every cell holds: the server converts to
//       and from its own encoding, or, for a UTF-8 database, the session speaks UTF-8 and the
//       connection converts (SessionText.h), so that parameters, COPY data, values and
//       messages are Windows-1251 to the caller either way. nullptr and error set when it
//       fails.
//
// Every statement goes through PQexecParams: one statement at a time, values only ever as
// parameters, never spliced into the text. Rows in bulk go through COPY. A connection is for
// one thread; it is closed when the object goes.

#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/KeptKeys.h"
#include "db/KeptRows.h"
#include "db/SessionText.h"

// What the server said when a statement failed.
struct ServerError {
    std::string sqlState;  // "42501" for a missing privilege, ...
    std::string message;   // the server's primary message

    bool notPermitted() const;  // the role may not write, or the server only reads
    bool lockTimedOut() const;  // lock_timeout ran out waiting
};

// As the server says it of a character it cannot convert from encoding from to encoding to.
ServerError untranslatable(const char* from, const char* to);

// An owning handle on a PGresult.
class Result {
  public:
    // text: the session's conversion of messages, when it speaks UTF-8.
    explicit Result(PGresult* result = nullptr, const SessionText* text = nullptr)
        : result_(result, &PQclear), text_(text) {}

    PGresult* get() const { return result_.get(); }
    ExecStatusType status() const { return PQresultStatus(result_.get()); }
    bool ok() const;  // the statement completed (commands, queries, COPY started)
    int rows() const { return PQntuples(result_.get()); }
    std::string_view value(int row, int col) const {
        return {PQgetvalue(result_.get(), row, col),
                static_cast<std::size_t>(PQgetlength(result_.get(), row, col))};
    }
    bool isNull(int row, int col) const { return PQgetisnull(result_.get(), row, col) != 0; }
    ServerError error() const;

  private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
    const SessionText* text_;
};

// A notice another session sent with NOTIFY.
struct Notification {
    std::string channel;
    std::string payload;
    int senderPid = 0;
};

class Connection {
  public:
    static std::unique_ptr<Connection> open(const std::string& target, std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement with its parameters (nullopt: SQL NULL), all passed as text.
    Result exec(const std::string& sql,
                std::initializer_list<std::optional<std::string>> params = {});
    Result exec(const std::string& sql, const std::vector<std::optional<std::string>>& params);

    // COPY ... FROM STDIN with data in COPY's text form (CopyText.h). Nothing or the error.
    std::optional<ServerError> copyIn(const std::string& sql, std::string_view data);
    // The same with the data made while it is sent: produce appends the next piece to the
    // (emptied) text it is given and says whether more follow; each piece goes to the server
    // before the next is made, so the server takes rows in while the caller makes more.
    std::optional<ServerError> copyIn(const std::string& sql,
                                      const std::function<bool(std::string&)>& produce);
    // COPY ... FROM STDIN (FORMAT binary): produce appends rows in COPY's binary form
    // (CopyText.h), their texts converted with sessionText() where it is given, and says
    // whether more follow; the header and trailer are this function's. Each piece goes to
    // the server before the next is made. Unconvertible: a text had no equivalent in the
    // session's encoding, and the COPY fails as the text form's does.
    enum class Piece { More, Last, Unconvertible };
    std::optional<ServerError> copyInBinary(const std::string& sql,
                                            const std::function<Piece(std::string&)>& produce);
    // What converts texts for the session, when it speaks UTF-8; nullptr when it speaks
    // Windows-1251 and texts go as they are.
    const SessionText* sessionText() const { return text_.get(); }
    // COPY ... TO STDOUT: each row's line, without its line feed, handed to line in order.
    std::optional<ServerError> copyOut(const std::string& sql,
                                       const std::function<void(std::string_view)>& line);

    // Another connection to the server, database and role this one is on, with the same
    // settings, for work beside it on another thread; nullptr and error set when it cannot be
    // opened (the server's connection limit, say).
    std::unique_ptr<Connection> another(std::string& error) const;
    // The same in two steps, for connections opened on other threads: the settings read here,
    // on the thread that uses this connection, and opened anywhere.
    struct Settings {
        std::vector<std::string> keys;
        std::vector<std::string> values;
    };
    Settings settingsOfAnother() const;
    static std::unique_ptr<Connection> open(const Settings& settings, std::string& error);
    // The server's version as a number: 150004 for 15.4.
    int serverVersion() const { return PQserverVersion(conn_); }

    // The last error of the connection itself (lost connection and the like).
    std::string connectionError() const;

    // Says who and where, for the title and status line: "clerk@office:5432/registry"
    // (or the socket folder for a local server). Never a password.
    std::string describe() const;
    // The server process of this session, as NOTIFY names its sender.
    int serverPid() const { return PQbackendPID(conn_); }
    // The socket to watch for notifications, and the notifications that came in since the
    // last call (reads what the socket holds without waiting).
    int socket() const { return PQsocket(conn_); }
    std::vector<Notification> notifications();

    // Whether the connection still stands (false once the server went away).
    bool ok() const { return PQstatus(conn_) == CONNECTION_OK; }

    // Whether a transaction is open on the connection now.
    bool inTransaction() const;

    // The key indexes the loads and saves on this connection read, for them to use again.
    KeptKeys& keptKeys() { return keptKeys_; }
    // The rows the loads and saves on this connection read or wrote, for a save to compare.
    KeptRows& keptRows() { return keptRows_; }

  private:
    explicit Connection(PGconn* conn) : conn_(conn) {}
    // Ends a COPY FROM STDIN: failed (if set) aborts it; the first error, or nothing.
    std::optional<ServerError> endCopyIn(std::optional<ServerError> failed);
    static std::unique_ptr<Connection> connect(const char* const* keys, const char* const* values,
                                               int expandDbname, std::string& error);
    PGconn* conn_;
    std::unique_ptr<SessionText> text_;  // set when the session speaks UTF-8
    KeptKeys keptKeys_;
    KeptRows keptRows_;
};

// A transaction for the length of a scope, rolled back unless commit() succeeded. Inside a
// transaction already open on the connection it does nothing, so that loads can be joined
// into one snapshot by an outer one. Its end tells the connection's kept rows whether what
// was kept on commit holds.
class Transaction {
  public:
    // begin: "BEGIN" or "BEGIN ISOLATION LEVEL ..." as the caller needs.
    Transaction(Connection& db, const char* begin = "BEGIN");
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The error BEGIN gave, if it failed.
    const std::optional<ServerError>& beginError() const { return beginError_; }
    std::optional<ServerError> commit();

  private:
    Connection& db_;
    bool own_ = false;
    bool done_ = false;
    std::optional<ServerError> beginError_;
};

// An SQL identifier in double quotes, for names that come from the table descriptors.
std::string quotedIdentifier(std::string_view name);
