#include "app/CommandLine.h"

#include <unistd.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace {

QString withName(const QString& message) {
    return QCoreApplication::applicationName() + QStringLiteral(": ") + message + u'\n';
}

CommandLine usageError(const QString& message) {
    return {kExitUsage,
            withName(message) + QStringLiteral("Try '%1 --help' for more information.\n")
                                    .arg(QCoreApplication::applicationName()),
            {}};
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The registry of motor vehicles and their owners: six tables, each a text\n"
                       "file in one folder, shown and edited in a window."));
    // Not addHelpOption: its --help-all lists Qt's own options, which this parser refuses.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    // Names taken for the checker and the CSV export: known to the parser, so that they are not
    // mistaken for something else, and kept out of the help until they exist.
    const QStringList reserved = {QStringLiteral("check"), QStringLiteral("export-csv")};
    for (const QString& name : reserved) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("FOLDER"),
        QStringLiteral("The folder that holds the table files; the working directory if none "
                       "is given."),
        QStringLiteral("[FOLDER]"));

    if (!parser.parse(arguments)) return usageError(parser.errorText());
    if (parser.isSet(help)) return {0, parser.helpText(), {}};
    if (parser.isSet(version)) {
        return {0,
                QCoreApplication::applicationName() + u' ' +
                    QCoreApplication::applicationVersion() + u'\n',
                {}};
    }
    for (const QString& name : reserved) {
        if (parser.isSet(name)) {
            return usageError(QStringLiteral("--%1 is not available in this version.").arg(name));
        }
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        return usageError(QStringLiteral("one folder at most, not %1.").arg(folders.size()));
    }
    if (folders.isEmpty()) return {};
    return {std::nullopt, {}, folders.front()};
}

QString enterFolder(const QString& folder) {
    // chdir rather than QDir::setCurrent: its errno says which of the reasons it was.
    if (::chdir(QFile::encodeName(folder).constData()) == 0) return {};
    return withName(QStringLiteral("cannot open the folder '%1': %2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
}
