#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Exit codes of the program: 0 when it ran (or printed its help or version), 1 when --check
// finds that a save would not keep every record or --export-csv could not export (or standard
// output could not be written), 2 when the command line could not be followed or the window
// has no display to open on.
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

// What the command line asks for.
struct CommandLine {
    enum class Action {
        Window,     // open the window
        Check,      // --check: report on the tables, no window
        ExportCsv,  // --export-csv TABLE FILE: write one table as CSV, no window
        InitDatabase,    // --init-database DATABASE: make or upgrade a database's schema
        ImportFolder,    // --import FOLDER DATABASE: a folder's six files into a database
        ExportDatabase,  // --export DATABASE FOLDER: a database's six tables into a folder
    };

    // Set when the program ends without doing more: with kExitUsage the text goes to standard
    // error, with 0 to standard output.
    std::optional<int> exitCode;
    QString text;
    // The folder the program works in; none: the working directory.
    std::optional<QString> folder;
    // A registry in a database instead of a folder (the window, --check), or the database of
    // --init-database, --import and --export: a connection URI or settings (DatabasePlace.h).
    std::optional<QString> database;
    Action action = Action::Window;
    bool json = false;  // Check: --format=json
    int table = -1;     // ExportCsv: the selector item of TABLE
    // ExportCsv: FILE as an absolute path (taken before the folder is entered), or "-" for
    // standard output.
    QString output;
};

// Whether an argument names a database rather than a folder: a postgresql:// or postgres://
// URI, or libpq's key=value settings ("service=registry", "host=office dbname=registry").
bool isDatabaseTarget(const QString& argument);

// Reads the arguments, the program's name first. Needs a QCoreApplication (and no display),
// whose application name and version the help and version texts show.
CommandLine parseCommandLine(const QStringList& arguments);

// Makes folder the working directory, where the tables' files are found by bare name.
// Returns an empty text, or the message to print why it could not (no such folder, not a
// folder, no permission).
QString enterFolder(const QString& folder);
