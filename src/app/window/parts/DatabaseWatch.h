#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>
#include <string>

#include "db/Connection.h"
#include "storage/TableDescriptor.h"

// Hears of the saves made to a registry database, whoever made them: a connection of its own
// that listens on the channel saves announce themselves on (Schema.h), its socket watched on
// the window's thread, so that nothing waits for the server. A connection that goes away is
// said once (lost) and no longer watched.
class DatabaseWatch : public QObject {
    Q_OBJECT

  public:
    // Listens on a connection to target; nullptr and error set when it cannot.
    static std::unique_ptr<DatabaseWatch> start(const std::string& target, std::string& error);
    ~DatabaseWatch() override;

  signals:
    // table was saved, which made version its newest.
    void saved(const TableInfo* table, qint64 version);
    // The connection went away: no save is heard of any more.
    void lost(const QString& why);

  private:
    explicit DatabaseWatch(std::unique_ptr<Connection> db);
    void readable();

    std::unique_ptr<Connection> db_;
    QSocketNotifier* notifier_;  // owned by this
};
