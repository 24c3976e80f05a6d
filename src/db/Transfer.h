#pragma once

// A registry moved between a folder and a database as a whole.
//
//   importFolder(db, folder)
//       The six files of folder into a database that has the schema and holds no row yet, in
//       one transaction under the registry's lock: each table gets the records its file's
//       reader gives, up to where reading ends, as the loader's cells (so a load from the
//       database shows what a load of the folder shows). A missing file gives an empty table.
//   exportToWorkingDirectory(db)
//       Loads every table from one snapshot of the database, then saves each grid into the
//       working directory with the folder's own save, referenced tables first: the files are
//       what saves of the same grids write.
//   dumpToWorkingDirectory(db)
//       Writes every table's rows as its file would hold them, all of them, for reading with
//       the folder's tools (the check).

#include <optional>
#include <string>
#include <vector>

#include "db/Connection.h"
#include "db/DatabaseTable.h"

struct ImportOutcome {
    struct Table {
        const TableInfo* table = nullptr;
        bool missing = false;  // no file: the table stays empty
        ImportedTable imported;
    };
    std::vector<Table> tables;
    // Why nothing was imported: a file that cannot be read, a database that is not empty or
    // has no schema, the server's error.
    std::string refusal;

    bool ok() const { return refusal.empty(); }
};

ImportOutcome importFolder(Connection& db, const std::string& folder);

struct ExportOutcome {
    struct Table {
        const TableInfo* table = nullptr;
        LoadOutcome load;
        SaveOutcome save;
    };
    std::vector<Table> tables;
    std::string refusal;  // the server's error: no file was written

    bool ok() const;  // every file written
};

ExportOutcome exportToWorkingDirectory(Connection& db);

std::optional<ServerError> dumpToWorkingDirectory(Connection& db);
