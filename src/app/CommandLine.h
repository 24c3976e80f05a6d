#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Exit codes of the program: 0 when it ran (or printed its help or version), 2 when the command
// line could not be followed.
constexpr int kExitUsage = 2;

// What the command line asks for.
struct CommandLine {
    // Set when the program ends without a window: with kExitUsage the text goes to standard
    // error, with 0 to standard output.
    std::optional<int> exitCode;
    QString text;
    // The folder the window works in; none: the working directory.
    std::optional<QString> folder;
};

// Reads the arguments, the program's name first. Needs a QCoreApplication (and no display),
// whose application name and version the help and version texts show.
CommandLine parseCommandLine(const QStringList& arguments);

// Makes folder the working directory, where the tables' files are found by bare name.
// Returns an empty text, or the message to print why it could not (no such folder, not a
// folder, no permission).
QString enterFolder(const QString& folder);
