/*
 * Has a connection LISTEN on the channel of saves and lets the event loop tell when its socket can
 * be read; each notification that parses as a save is then emitted as a signal. A failure to
 * connect or listen is returned by start, a later one arrives as lost.
 */
#include "app/window/parts/DatabaseWatch.h"

#include "db/DatabasePlace.h"
#include "db/Schema.h"

std::unique_ptr<DatabaseWatch> DatabaseWatch::start(const std::string& target,
                                                    std::string& error) {
    std::unique_ptr<Connection> db = Connection::open(target, error);
    if (!db) return nullptr;
    const Result listening = db->exec("LISTEN " + quotedIdentifier(kSavedChannel));
    if (!listening.ok()) {
        error = listening.error().message;
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<DatabaseWatch>(new DatabaseWatch(std::move(db)));
}

// db_ is declared before notifier_, so the connection is in place when its socket is asked for.
DatabaseWatch::DatabaseWatch(std::unique_ptr<Connection> db)
    : db_(std::move(db)),
      notifier_(new QSocketNotifier(db_->socket(), QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &DatabaseWatch::readable);
}

DatabaseWatch::~DatabaseWatch() = default;

void DatabaseWatch::readable() {
    for (const Notification& notice : db_->notifications()) {
        if (const auto saved = DatabasePlace::savedNotice(notice.payload)) {
            emit this->saved(saved->table, saved->version);
        }
    }
    // A socket that stays readable after the server went away would call here without end.
    if (!db_->ok()) {
        notifier_->setEnabled(false);
        emit lost(QString::fromStdString(db_->connectionError()));
    }
}
