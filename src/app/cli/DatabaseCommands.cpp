/*
 * Carries out one database command: opens the connection, runs the chosen action and turns the
 * outcome into text and an exit code, printing nothing itself. Import and export work in the
 * process's current directory, so the caller has to enter the folder first; the check moves to a
 * temporary folder and back. A failure that stops a command goes through failed, which leaves the
 * standard output text empty, while trouble with single tables is told in the report's lines.
 */
#include "app/cli/DatabaseCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "app/cli/CheckReport.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "db/Transfer.h"
#include "platform/widgets/TextCodec.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(DatabaseCommands)
};

// The server's messages come in the session's encoding, Windows-1251.
QString serverText(const std::string& text) { return toQString(AnsiString(text)); }

DatabaseCommandResult failed(const QString& why) { return {kExitProblem, {}, why}; }

// A missing file returns before the count and the stop are looked at. A file whose reading ended
// early still gives its count, with the stop appended.
QString recordsRead(const ImportOutcome::Table& table) {
    if (table.missing) return Text::tr("%1: missing, an empty table").arg(table.table->file);
    QString line = QStringLiteral("%1: %2 records").arg(table.table->file).arg(table.imported.records);
    if (const auto& stop = table.imported.stop) {
        line += Text::tr(" (reading ended early at line %1: %2 bytes left out)")
                    .arg(stop->line)
                    .arg(stop->bytesLeft);
    }
    return line;
}

QString recordsWritten(const ExportOutcome::Table& table) {
    // A save can fail without a system error; such a table is called refused, as there is no
    // system text to show.
    if (!table.save.ok()) {
        return Text::tr("%1: not written (%2)")
            .arg(table.table->file, table.save.error
                                        ? QString::fromLocal8Bit(table.save.error->describe())
                                        : QStringLiteral("refused"));
    }
    QString line =
        Text::tr("%1: %2 records written").arg(table.table->file).arg(table.save.rowsWritten);
    if (!table.save.leftOut.empty()) {
        line += Text::tr(", %1 rows left out by the table's rule").arg(table.save.leftOut.size());
    }
    return line;
}

}  // namespace

DatabaseCommandResult runDatabaseCommand(const CommandLine& command) {
    std::string error;
    // The connection lives until this function returns. It is opened before the action is looked
    // at, so a failed connection is reported first even for an action the switch does not handle.
    const std::unique_ptr<Connection> db =
        Connection::open(command.database.value_or(QString()).toStdString(), error);
    if (!db) {
        return failed(
            Text::tr("cannot connect to the database: %1").arg(QString::fromLocal8Bit(error)));
    }
    const QString where = QString::fromStdString(db->describe());
    DatabaseCommandResult result;
    switch (command.action) {
        case CommandLine::Action::InitDatabase: {
            if (const std::optional<ServerError> refused = initDatabase(*db)) {
                return failed(Text::tr("cannot make the registry's tables in %1: %2")
                                  .arg(where, serverText(refused->message)));
            }
            result.out = Text::tr("The registry's tables (schema version %1) are in %2.\n")
                             .arg(kSchemaVersion)
                             .arg(where)
                             .toUtf8();
            return result;
        }
        case CommandLine::Action::ImportFolder: {
            const ImportOutcome imported = importFolder(*db, ".");
            if (!imported.ok()) {
                return failed(Text::tr("nothing imported into %1: %2")
                                  .arg(where, serverText(imported.refusal)));
            }
            QStringList lines{Text::tr("Imported %1 into %2").arg(QDir::currentPath(), where)};
            for (const ImportOutcome::Table& table : imported.tables) lines << "  " + recordsRead(table);
            result.out = (lines.join(u'\n') + u'\n').toUtf8();
            return result;
        }
        case CommandLine::Action::ExportDatabase: {
            const ExportOutcome exported = exportToWorkingDirectory(*db);
            // Only a refusal means that nothing was exported; tables that failed singly go on to
            // the report below.
            if (!exported.refusal.empty()) {
                return failed(Text::tr("nothing exported from %1: %2")
                                  .arg(where, serverText(exported.refusal)));
            }
            QStringList lines{Text::tr("Exported %1 into %2").arg(where, QDir::currentPath())};
            for (const ExportOutcome::Table& table : exported.tables) {
                lines << "  " + recordsWritten(table);
            }
            result.out = (lines.join(u'\n') + u'\n').toUtf8();
            // The report is returned even so: a table not written has its own line there, and the
            // exit code tells scripts of it.
            if (!exported.ok()) result.exitCode = kExitProblem;
            return result;
        }
        case CommandLine::Action::Check: {
            // The rows as the tables' files would hold them, in a folder of the check's own,
            // read by the folder's check.
            const QTemporaryDir dumped;
            // Taken before the move, because the dump and the check use the working directory,
            // which belongs to the whole process and has to be put back.
            const QString previous = QDir::currentPath();
            if (!dumped.isValid() || !QDir::setCurrent(dumped.path())) {
                return failed(Text::tr("cannot make a temporary folder for the check"));
            }
            const std::optional<ServerError> unread = dumpToWorkingDirectory(*db);
            CheckReport report;
            // Checked only after a dump without error: files of an unfinished one would not show
            // what the database holds.
            if (!unread) report = checkRegistryReport(command.json, QStringLiteral("database ") + where);
            // Moved back before either return, and so before dumped's destructor removes the
            // folder the process would otherwise still stand in.
            QDir::setCurrent(previous);
            if (unread) {
                return failed(
                    Text::tr("cannot read %1: %2").arg(where, serverText(unread->message)));
            }
            result.out = report.text;
            result.exitCode = report.keepsEveryRecord ? 0 : kExitProblem;
            return result;
        }
        default:
            break;
    }
    return failed(Text::tr("not a database command"));
}
