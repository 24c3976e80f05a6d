#pragma once

// The work done on a registry database without a window: --init-database, --import (from the
// working directory, the folder given), --export (into the working directory) and --check of
// a database, as the check of a folder reports it.

#include <QByteArray>
#include <QString>

#include "app/cli/CommandLine.h"

struct DatabaseCommandResult {
    int exitCode = 0;
    QByteArray out;  // for standard output, UTF-8
    QString err;     // for standard error, without the program's name
};

// command.action is one of InitDatabase, ImportFolder, ExportDatabase, or Check with
// command.database set.
DatabaseCommandResult runDatabaseCommand(const CommandLine& command);
