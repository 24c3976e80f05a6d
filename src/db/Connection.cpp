/*
 * Wraps a libpq connection whose callers work in Windows-1251. On a UTF-8 server the session may
 * switch to UTF-8, and text_ then converts parameters, rows and messages on this side; otherwise
 * the connection stays in WIN1251 and text passes unchanged. Commands go through exec, and the
 * COPY functions start with exec, move data and then read the remaining results, without which the
 * connection could not take the next command. Transaction adds a scope that rolls back unless
 * committed and tells the connection's kept rows how it ended.
 */
#include "db/Connection.h"

#include "db/ConnectionTesting.h"
#include "db/CopyText.h"

namespace {

// Static within a function, so the hook exists from its first use, whatever the order in which
// files are initialized.
std::function<void()>& copyInSentHook() {
    static std::function<void()> hook;
    return hook;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// What libpq is given as its dbname, which it expands as a URI or as key=value settings.
std::string settingsOf(const std::string& target) {
    // A bare name is taken as a service: "registry" becomes "service=registry", while "host=db1"
    // and a URI go as they are.
    if (startsWith(target, "postgresql://") || startsWith(target, "postgres://")) return target;
    if (target.find('=') != std::string::npos) return target;
    return "service=" + target;
}

std::string trimmedMessage(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

// 22P05 is PostgreSQL's own code for an untranslatable character, so a failed conversion here
// looks to callers like one refused by the server.
ServerError untranslatable(const char* from, const char* to) {
    return ServerError{"22P05", std::string("a character in encoding \"") + from +
                                    "\" has no equivalent in encoding \"" + to + "\""};
}

bool ServerError::notPermitted() const {
    // insufficient_privilege; read_only_sql_transaction (a standby, or a role whose
    // transactions are read-only by default).
    return sqlState == "42501" || sqlState == "25006";
}

// lock_not_available, which the server raises when lock_timeout runs out and also when NOWAIT
// finds the lock taken.
bool ServerError::lockTimedOut() const { return sqlState == "55P03"; }

// The two COPY states count as success: the command was accepted and the transfer can begin.
bool Result::ok() const {
    switch (status()) {
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK:
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
            return true;
        default:
            return false;
    }
}

ServerError Result::error() const {
    ServerError error;
    if (const char* state = PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE)) {
        error.sqlState = state;
    }
    // An error raised by libpq itself, such as a lost connection, may have no fields; sqlState
    // then stays empty and the whole message is used.
    if (const char* primary = PQresultErrorField(result_.get(), PG_DIAG_MESSAGE_PRIMARY)) {
        error.message = primary;
    } else {
        error.message = trimmedMessage(PQresultErrorMessage(result_.get()));
    }
    // Lossy on purpose: a message with a character that has no equivalent is still worth showing.
    if (text_) error.message = text_->fromUtf8Lossy(error.message);
    return error;
}

std::unique_ptr<Connection> Connection::open(const std::string& target, std::string& error) {
    const std::string settings = settingsOf(target);
    // client_encoding stands after dbname because later entries override what the expanded dbname
    // sets. The fallback name applies only if the target gives no application_name.
    const char* keys[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
    const char* values[] = {settings.c_str(), "WIN1251", "vehicle-registry", nullptr};
    return connect(keys, values, 1, error);
}

std::unique_ptr<Connection> Connection::another(std::string& error) const {
    return open(settingsOfAnother(), error);
}

Connection::Settings Connection::settingsOfAnother() const {
    // The settings libpq took for this one, with the host, address and port it reached: of a
    // list of hosts, the other connection goes to the same server.
    Settings settings;
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfo(conn_),
                                                                          &PQconninfoFree);
    // Returned empty when libpq has no memory for the list; open then reports that as an error.
    if (!options) return settings;
    const std::string host = PQhost(conn_) ? PQhost(conn_) : "";
    const std::string port = PQport(conn_) ? PQport(conn_) : "";
    const std::string address = PQhostaddr(conn_) ? PQhostaddr(conn_) : "";
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        const std::string_view key = option->keyword;
        std::string value = option->val ? option->val : "";
        if (key == "host") value = host;
        if (key == "port") value = port;
        if (key == "hostaddr") value = address;
        // This session may have gone over to UTF-8. The new one starts from WIN1251 and connect
        // decides again.
        if (key == "client_encoding") value = "WIN1251";
        // Options without a value are left to libpq's defaults. Skipping before both pushes keeps
        // keys and values paired by index.
        if (value.empty()) continue;
        settings.keys.emplace_back(key);
        settings.values.push_back(std::move(value));
    }
    return settings;
}

std::unique_ptr<Connection> Connection::open(const Settings& settings, std::string& error) {
    if (settings.keys.empty()) {
        error = "no settings of the connection to repeat";
        return nullptr;
    }
    // These point into the strings of settings, which outlive the call to connect. The null at the
    // end closes each array for libpq.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (std::size_t k = 0; k < settings.keys.size(); ++k) {
        keys.push_back(settings.keys[k].c_str());
        values.push_back(settings.values[k].c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // With 0, dbname is taken as a plain name, so a database name containing '=' is not read as
    // settings.
    return connect(keys.data(), values.data(), 0, error);
}

std::unique_ptr<Connection> Connection::connect(const char* const* keys, const char* const* values,
                                                int expandDbname, std::string& error) {
    PGconn* conn = PQconnectdbParams(keys, values, expandDbname);
    if (conn == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to conn and has to be copied before PQfinish, which is due for a
        // failed connection too.
        error = trimmedMessage(PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    // The server's notices ("already exists, skipping") are no errors and nobody's to read.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    auto connection = std::unique_ptr<Connection>(new Connection(conn));
    const char* server = PQparameterStatus(conn, "server_encoding");
    if (server != nullptr && std::string_view(server) == "UTF8") {
        auto text = std::make_unique<SessionText>();
        // text_ is set only after the session has switched, so a non-null text_ means that the
        // client encoding is UTF-8. If either step fails, the server goes on converting from
        // WIN1251.
        if (text->ready() && PQsetClientEncoding(conn, "UTF8") == 0) connection->text_ = std::move(text);
    }
    return connection;
}

Connection::~Connection() { PQfinish(conn_); }

Result Connection::exec(const std::string& sql,
                        std::initializer_list<std::optional<std::string>> params) {
    return exec(sql, std::vector<std::optional<std::string>>(params));
}

Result Connection::exec(const std::string& sql,
                        const std::vector<std::optional<std::string>>& params) {
    std::vector<std::optional<std::string>> converted;
    if (text_) {
        converted.reserve(params.size());
        for (const std::optional<std::string>& param : params) {
            std::string utf8;
            // One without an equivalent goes as it is, for the server to refuse.
            converted.push_back(param && text_->toUtf8(*param, utf8) ? std::optional(utf8) : param);
        }
    }
    // A reference to one of two vectors that live to the end of the function, so the pointers
    // collected below stay valid during the call.
    const std::vector<std::optional<std::string>>& sent = text_ ? converted : params;
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(sent.size());
    for (const std::optional<std::string>& param : sent) {
        // A null pointer is sent as SQL NULL, which differs from an empty string.
        values.push_back(param ? param->c_str() : nullptr);
        lengths.push_back(param ? static_cast<int>(param->size()) : 0);
    }
    // The SQL text goes unconverted; only the parameters pass through text_. Parameters and
    // results are all in text format.
    return Result(PQexecParams(conn_, sql.c_str(), static_cast<int>(sent.size()), nullptr,
                               values.data(), lengths.data(), nullptr, 0),
                  text_.get());
}

std::optional<ServerError> Connection::copyIn(const std::string& sql, std::string_view data) {
    // In pieces: libpq buffers what it is given, and a piece of this size keeps that small.
    constexpr std::size_t kPiece = 1 << 20;
    std::size_t at = 0;
    return copyIn(sql, [&](std::string& piece) {
        // 2.5 MiB go as pieces of 1, 1 and 0.5 MiB. With exactly 2 MiB the second piece already
        // answers false, and empty data makes one empty piece, which is not sent.
        piece.assign(data.substr(at, kPiece));
        at += piece.size();
        return at < data.size();
    });
}

std::optional<ServerError> Connection::copyIn(const std::string& sql,
                                              const std::function<bool(std::string&)>& produce) {
    Result started = exec(sql);
    if (started.status() != PGRES_COPY_IN) return started.error();
    std::optional<ServerError> failed;
    std::string made;
    std::string utf8;
    for (bool more = true; more;) {
        made.clear();
        // The piece made together with the final false still counts and is sent below.
        more = produce(made);
        std::string_view piece = made;
        if (text_) {
            // A Windows-1251 byte is a character: a piece cut anywhere converts alone.
            if (!text_->toUtf8(piece, utf8)) {
                failed = untranslatable("WIN1251", "UTF8");
                break;
            }
            piece = utf8;
        }
        // An empty piece is skipped without ending the transfer; only produce's answer ends it.
        if (!piece.empty() && PQputCopyData(conn_, piece.data(), static_cast<int>(piece.size())) != 1) {
            failed = ServerError{"", connectionError()};
            break;
        }
    }
    // Reached after a failure too: the session stays in COPY mode until it is ended.
    return endCopyIn(failed);
}

std::optional<ServerError> Connection::copyInBinary(
    const std::string& sql, const std::function<Piece(std::string&)>& produce) {
    Result started = exec(sql);
    if (started.status() != PGRES_COPY_IN) return started.error();
    std::optional<ServerError> failed;
    // The header is already in the buffer at the first call, so produce must append to it and not
    // assign.
    std::string made(kBinaryCopyHeader);
    for (bool more = true; more;) {
        const Piece piece = produce(made);
        // The rows reach this loop in binary form, so produce does the conversion and reports here
        // that it failed.
        if (piece == Piece::Unconvertible) {
            failed = untranslatable("WIN1251", "UTF8");
            break;
        }
        more = piece == Piece::More;
        // The trailer leaves with the last piece; with no rows at all, header and trailer go
        // together.
        if (!more) made += kBinaryCopyTrailer;
        if (!made.empty() && PQputCopyData(conn_, made.data(), static_cast<int>(made.size())) != 1) {
            failed = ServerError{"", connectionError()};
            break;
        }
        made.clear();
    }
    return endCopyIn(failed);
}

std::optional<ServerError> Connection::endCopyIn(std::optional<ServerError> failed) {
    if (copyInSentHook()) copyInSentHook()();
    // Given a text instead of null, the server fails the COPY, so the rows already sent do not
    // stay in the table.
    if (PQputCopyEnd(conn_, failed ? "the rows could not be sent" : nullptr) != 1) {
        return ServerError{"", connectionError()};
    }
    // The earlier failure is kept, since the server's error after it would only repeat that the
    // COPY was given up.
    std::optional<ServerError> error = failed;
    // Results must be read until null before the connection accepts another command.
    while (PGresult* raw = PQgetResult(conn_)) {
        Result result(raw, text_.get());
        if (!result.ok() && !error) error = result.error();
    }
    return error;
}

std::optional<ServerError> Connection::copyOut(const std::string& sql,
                                               const std::function<void(std::string_view)>& line) {
    Result started = exec(sql);
    if (started.status() != PGRES_COPY_OUT) return started.error();
    char* buffer = nullptr;
    int length = 0;
    std::string converted;
    std::optional<ServerError> error;
    // The 0 makes the call wait for a row. A positive length is a row, -1 the end and -2 an error.
    while ((length = PQgetCopyData(conn_, &buffer, 0)) > 0) {
        std::string_view row(buffer, static_cast<std::size_t>(length));
        if (!row.empty() && row.back() == '\n') row.remove_suffix(1);
        // After a failed conversion the remaining rows are still read and freed, but no longer
        // passed to line.
        if (text_ && !error) {
            if (text_->fromUtf8(row, converted)) {
                // converted is reused for the next row, so line must not keep the view it is
                // given.
                line(converted);
            } else {
                error = untranslatable("UTF8", "WIN1251");
            }
        } else if (!error) {
            line(row);
        }
        PQfreemem(buffer);
    }
    if (length == -2) error = ServerError{"", connectionError()};
    while (PGresult* raw = PQgetResult(conn_)) {
        Result result(raw, text_.get());
        if (!result.ok() && !error) error = result.error();
    }
    return error;
}

void setCopyInSentHookForTesting(std::function<void()> hook) { copyInSentHook() = std::move(hook); }

std::string Connection::connectionError() const { return trimmedMessage(PQerrorMessage(conn_)); }

std::string Connection::describe() const {
    std::string where = PQuser(conn_);
    where += '@';
    const std::string host = PQhost(conn_) ? PQhost(conn_) : "";
    where += host;
    // A host starting with '/' is a socket directory and is shown without a port:
    // clerk@db1:5432/registry, but clerk@/tmp/registry.
    if (!host.empty() && host.front() != '/') {
        where += ':';
        where += PQport(conn_);
    }
    where += '/';
    where += PQdb(conn_);
    return where;
}

std::vector<Notification> Connection::notifications() {
    std::vector<Notification> received;
    // PQnotifies returns only what has been read from the socket; this reads what has arrived,
    // without waiting for more.
    PQconsumeInput(conn_);
    while (PGnotify* notify = PQnotifies(conn_)) {
        received.push_back({notify->relname, notify->extra, notify->be_pid});
        PQfreemem(notify);
        PQconsumeInput(conn_);
    }
    return received;
}

// A failed transaction counts as open, because it lasts until it is rolled back.
bool Connection::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

Transaction::Transaction(Connection& db, const char* begin) : db_(db) {
    // Within an open transaction this object only joins: own_ stays false, so its commit and
    // destructor do nothing and the outer one decides.
    if (db_.inTransaction()) return;
    Result started = db_.exec(begin);
    if (!started.ok()) {
        // Kept for commit() to return, as a constructor has no result to give it in.
        beginError_ = started.error();
        done_ = true;
        return;
    }
    own_ = true;
}

Transaction::~Transaction() {
    // Leaving the scope without commit, by an early return or an exception, undoes the work.
    if (own_ && !done_) {
        (void)db_.exec("ROLLBACK");
        db_.keptRows().rolledBack();
    }
}

std::optional<ServerError> Transaction::commit() {
    if (beginError_) return beginError_;
    if (!own_ || done_) return std::nullopt;
    // Set before the command, so that the destructor sends no ROLLBACK after a COMMIT that failed.
    done_ = true;
    Result committed = db_.exec("COMMIT");
    // A COMMIT of a transaction that failed is answered as a ROLLBACK, without an error.
    if (!committed.ok() || std::string_view(PQcmdStatus(committed.get())) == "ROLLBACK") {
        db_.keptRows().rolledBack();
        if (!committed.ok()) return committed.error();
        return ServerError{"40000", "the transaction was rolled back"};
    }
    db_.keptRows().committed();
    return std::nullopt;
}

std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        // A quote inside the name is doubled, as SQL requires: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}
