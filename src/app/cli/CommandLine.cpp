/*
 * Turns the argument list into one CommandLine value, without opening a window, a table or a
 * database itself. Checks run in a fixed order: the parser's own errors, help and version, options
 * that exclude each other, the three database actions, and last the options and operands of the
 * window, --check and --export-csv. The first check that fails decides the message. Refusals, help
 * and version come back with exitCode set, so a caller has to look at exitCode before action.
 * enterFolder is a separate step for after parsing, because parsing still resolves paths against
 * the directory the user started in.
 */
#include "app/cli/CommandLine.h"

#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "app/cli/TableNames.h"

namespace {

// Gives the free functions here a tr() whose translation context is "CommandLine"; renaming that
// context would detach the existing translations.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// The message must come without a line end, since one is added here. usageError appends a second
// line after it; enterFolder returns it as it is.
QString withName(const QString& message) {
    return QCoreApplication::applicationName() + QStringLiteral(": ") + message + u'\n';
}

// A command line that ends the program with exitCode, printing text.
CommandLine ended(int exitCode, const QString& text) {
    CommandLine command;
    command.exitCode = exitCode;
    command.text = text;
    return command;
}

// Both lines go into one text, and kExitUsage marks it for standard error rather than standard
// output.
CommandLine usageError(const QString& message) {
    return ended(kExitUsage, withName(message) + Text::tr("Try '%1 --help' for more information.\n")
                                                     .arg(QCoreApplication::applicationName()));
}

// The parser's help with the program named in its usage line as the user calls it, not by
// the path it was started from (a build folder's, say).
QString helpText(const QCommandLineParser& parser, const QString& started) {
    QString text = parser.helpText();
    // Only the first match is replaced, and only if it lies in the first line, the usage line:
    // with started "/build/reg" and the name "reg", "Usage: /build/reg [options]" becomes "Usage:
    // reg [options]". A later match belongs to the description and stays. An empty started would
    // match at 0 and put the name before the whole text, hence the isEmpty test.
    const qsizetype at = text.indexOf(started);
    if (!started.isEmpty() && at >= 0 && at < text.indexOf(u'\n')) {
        text.replace(at, started.size(), QCoreApplication::applicationName());
    }
    return text;
}

}  // namespace

// Options are declared first, because the parser refuses those it does not know, and are then read
// in order of precedence. The result either has exitCode set or describes one action with its
// operands.
CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Text::tr("The registry of motor vehicles and their owners: six tables, each a text\n"
                 "file in one folder, shown and edited in a window.\n"
                 "\n"
                 "  %1 [FOLDER]                         the window\n"
                 "  %1 --check [--format=json] [FOLDER] a report, no window\n"
                 "  %1 --export-csv TABLE FILE [FOLDER] one table as CSV, no window\n"
                 "\n"
                 "A registry may also live in PostgreSQL: DATABASE is a connection URI\n"
                 "(postgresql://clerk@office/registry) or libpq settings (service=registry);\n"
                 "passwords come from ~/.pgpass or PGPASSFILE, never the command line.\n"
                 "\n"
                 "  %1 DATABASE                         the window on the database\n"
                 "  %1 --check [--format=json] DATABASE a report on the database\n"
                 "  %1 --init-database DATABASE         makes or upgrades its tables\n"
                 "  %1 --import FOLDER DATABASE         a folder into an empty database\n"
                 "  %1 --export DATABASE FOLDER         the database into a folder")
            .arg(QCoreApplication::applicationName()));
    // Not addHelpOption: its --help-all lists Qt's own options, which this parser refuses.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  Text::tr("Displays this help."));
    parser.addOption(help);
    // This only declares the option. Since parse() is used below and not process(), nothing is
    // printed or ended by the parser, and the version text is made here.
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption check(
        QStringLiteral("check"),
        Text::tr("Opens no window: reads the six tables of FOLDER and reports what a save "
                 "would lose (rows left out and why, reading that ended early, files that "
                 "cannot be replaced), duplicate keys and references that name nothing. "
                 "Exits with 0 when saving every table would keep every record, else 1."));
    parser.addOption(check);
    const QCommandLineOption format(
        QStringLiteral("format"),
        Text::tr("The form of the --check report: text (the default) or json."),
        QStringLiteral("FORMAT"));
    parser.addOption(format);
    // An option takes a single value, so only TABLE belongs to it. FILE arrives as the first
    // positional argument and has to be taken off before FOLDER is looked for.
    const QCommandLineOption exportCsv(
        QStringLiteral("export-csv"),
        Text::tr("Opens no window: writes TABLE as the window shows it to FILE, the first "
                 "argument, as UTF-8 CSV with a header row (\"-\": standard output). "
                 "TABLE is one of %1.")
            .arg(tableNames().join(QStringLiteral(", "))),
        QStringLiteral("TABLE"));
    parser.addOption(exportCsv);
    const QCommandLineOption initDatabase(
        QStringLiteral("init-database"),
        Text::tr("Opens no window: makes the registry's tables in DATABASE, or brings "
                 "tables an older version made up to this one's."),
        QStringLiteral("DATABASE"));
    parser.addOption(initDatabase);
    const QCommandLineOption importFolder(
        QStringLiteral("import"),
        Text::tr("Opens no window: loads the six table files of FOLDER into DATABASE, "
                 "the first argument, which must hold no rows yet; in one transaction."),
        QStringLiteral("FOLDER"));
    parser.addOption(importFolder);
    const QCommandLineOption exportDatabase(
        QStringLiteral("export"),
        Text::tr("Opens no window: writes the six tables of DATABASE into FOLDER, the "
                 "first argument, as a save of each table writes them."),
        QStringLiteral("DATABASE"));
    parser.addOption(exportDatabase);
    // The parser uses this for the help text only and does not enforce a count, so the number of
    // positional arguments is checked by hand for each action below.
    parser.addPositionalArgument(
        QStringLiteral("FOLDER"),
        Text::tr("The folder that holds the table files. Without it the window opens the "
                 "folder it used last (the working directory the first time), --check "
                 "and --export-csv the working directory."),
        QStringLiteral("[FOLDER]"));

    // Parse errors come before help: an unknown option next to --help gives the usage error. Help
    // in turn comes before the checks on combinations, so --help with two conflicting actions
    // still prints the help.
    if (!parser.parse(arguments)) return usageError(parser.errorText());
    if (parser.isSet(help)) return ended(0, helpText(parser, arguments.value(0)));
    if (parser.isSet(version)) {
        return ended(0, QCoreApplication::applicationName() + u' ' +
                            QCoreApplication::applicationVersion() + u'\n');
    }
    CommandLine command;
    QStringList rest = parser.positionalArguments();
    if (parser.isSet(check) && parser.isSet(exportCsv)) {
        return usageError(Text::tr("--check and --export-csv cannot be given together."));
    }
    // Counts how many of the three are given: --init-database with --import makes 2 and is
    // refused, while --import alone makes 1 and is refused only beside --check or --export-csv.
    // Those two together were already turned away above.
    const int databaseActions = int(parser.isSet(initDatabase)) + int(parser.isSet(importFolder)) +
                                int(parser.isSet(exportDatabase));
    if (databaseActions > 1 ||
        (databaseActions == 1 && (parser.isSet(check) || parser.isSet(exportCsv)))) {
        return usageError(Text::tr(
            "--init-database, --import, --export, --check and --export-csv are one at a time."));
    }
    if (parser.isSet(initDatabase)) {
        if (!rest.isEmpty()) return usageError(Text::tr("--init-database takes no FOLDER."));
        command.action = CommandLine::Action::InitDatabase;
        command.database = parser.value(initDatabase);
        return command;
    }
    // The option's value is the source and the one positional argument the destination, so the two
    // actions fill the same fields from opposite places. "--import data service=registry" and
    // "--export service=registry data" both give folder "data" and database "service=registry".
    if (parser.isSet(importFolder) || parser.isSet(exportDatabase)) {
        const bool importing = parser.isSet(importFolder);
        if (rest.size() != 1) {
            return usageError(importing ? Text::tr("--import FOLDER needs one DATABASE.")
                                        : Text::tr("--export DATABASE needs one FOLDER."));
        }
        command.action =
            importing ? CommandLine::Action::ImportFolder : CommandLine::Action::ExportDatabase;
        command.folder = importing ? parser.value(importFolder) : rest.front();
        command.database = importing ? rest.front() : parser.value(exportDatabase);
        return command;
    }
    // json stays false for "text", the same as when --format is absent. The comparison is exact,
    // so "JSON" is refused.
    if (parser.isSet(format)) {
        if (!parser.isSet(check)) return usageError(Text::tr("--format is for --check."));
        const QString value = parser.value(format);
        if (value != QStringLiteral("text") && value != QStringLiteral("json")) {
            return usageError(Text::tr("--format is text or json, not '%1'.").arg(value));
        }
        command.json = value == QStringLiteral("json");
    }
    if (parser.isSet(check)) command.action = CommandLine::Action::Check;
    if (parser.isSet(exportCsv)) {
        const QString name = parser.value(exportCsv);
        const std::optional<int> table = tableNamed(name);
        if (!table) {
            return usageError(Text::tr("no table '%1'; the tables are %2.")
                                  .arg(name, tableNames().join(QStringLiteral(", "))));
        }
        // Has to come before takeFirst below, which must not be called on an empty list.
        if (rest.isEmpty()) return usageError(Text::tr("--export-csv needs a FILE."));
        command.action = CommandLine::Action::ExportCsv;
        command.table = *table;
        // Taken now, since the folder, if one is given, becomes the working directory.
        const QString file = rest.takeFirst();
        // "-" is kept as it is, or it would become a path to a file of that name. Started in
        // /home/a, "out.csv" becomes "/home/a/out.csv"; a path that is already absolute keeps its
        // place.
        command.output =
            file == QStringLiteral("-") ? file : QDir::current().absoluteFilePath(file);
    }
    // FILE is off the list by now, so "--export-csv owners out.csv data" leaves one argument and
    // passes.
    if (rest.size() > 1) {
        return usageError(Text::tr("one folder at most, not %1.").arg(rest.size()));
    }
    // At most one of folder and database is set from here; with no argument left both stay unset.
    if (!rest.isEmpty()) {
        if (isDatabaseTarget(rest.front())) {
            if (command.action == CommandLine::Action::ExportCsv) {
                return usageError(Text::tr("--export-csv works on a folder."));
            }
            command.database = rest.front();
        } else {
            command.folder = rest.front();
        }
    }
    return command;
}

// Prefixes and keywords are matched in lower case only. "service=registry" and "host = office"
// match the settings pattern, "./a=b" does not, since the dot is no keyword character. The folder
// test looks at the disk, and a relative name is looked up from the current working directory, so
// the answer can change once enterFolder has run. URIs are decided before that test.
bool isDatabaseTarget(const QString& argument) {
    if (argument.startsWith(QStringLiteral("postgresql://")) ||
        argument.startsWith(QStringLiteral("postgres://"))) {
        return true;
    }
    // key=value settings begin with a keyword; a folder of such a name is still a folder.
    static const QRegularExpression settings(QStringLiteral("^[a-z_]+\\s*="));
    return settings.match(argument).hasMatch() && !QFileInfo(argument).isDir();
}

// Changes the working directory of the whole process, so relative paths used afterwards start from
// folder. An empty name fails like a folder that does not exist.
QString enterFolder(const QString& folder) {
    // chdir rather than QDir::setCurrent: its errno says which of the reasons it was.
    if (::chdir(QFile::encodeName(folder).constData()) == 0) return {};
    return withName(Text::tr("cannot open the folder '%1': %2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
}
