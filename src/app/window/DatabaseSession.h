#pragma once

#include <QAction>
#include <QObject>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "storage/TableDescriptor.h"

class DatabasePlace;
class DatabaseWatch;
class RowWarnings;
class SaveMerge;
class StatusLine;
class TableSession;

// The window's side of a registry in a database: Файл › «Открыть базу данных…», which asks
// for a connection URI or service name only (a password comes from libpq's own sources: the
// PG* variables, ~/.pgpass, the service files; nothing asked is kept), the opening of the
// place (DatabasePlace.h), and the saves other clerks make while the window is open on it:
// heard at once (DatabaseWatch), said in the status line, the rows judged again against the
// tables as they now are, and for the shown table «Перечитать» and «Объединить» offered as
// for a file changed on disk (SaveMerge). The window's own saves are not told back to it.
//
// Needs the window, the session, the merge, the row warnings and the status line; all must
// outlive it. The form owns it.
class DatabaseSession : public QObject {
    Q_OBJECT

  public:
    struct Parts {
        QWidget& window;
        TableSession& session;
        SaveMerge& merge;
        RowWarnings& warnings;
        StatusLine& status;
    };
    explicit DatabaseSession(const Parts& parts);
    ~DatabaseSession() override;
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    // Файл › «Открыть базу данных…».
    QAction* openAction() const { return open_; }

    // Connects to target and checks it holds a registry; nullptr when it cannot, the status
    // line then saying why. Nothing changes in the window either way.
    std::shared_ptr<DatabasePlace> connectTo(const QString& target);
    // The place in use is now place (nullptr: a folder): its saves are listened for, or none.
    void follow(std::shared_ptr<DatabasePlace> place);

  signals:
    // The clerk asked for target in the dialog.
    void databaseChosen(const QString& target);

  private:
    void ask();
    void savedElsewhere(const TableInfo* table, std::int64_t version);
    void savedHere(int k);

    QWidget& window_;
    TableSession& session_;
    SaveMerge& merge_;
    RowWarnings& warnings_;
    StatusLine& status_;
    QAction* open_;  // owned by the window
    std::shared_ptr<DatabasePlace> place_;
    std::unique_ptr<DatabaseWatch> watch_;
    std::set<std::pair<const TableInfo*, std::int64_t>> own_;  // versions this window saved
};
