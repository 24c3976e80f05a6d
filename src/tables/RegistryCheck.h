#pragma once

// Whether saving the tables of a registry folder now would keep every record, found without a
// window by the tables' own loaders and rules: what the loader reads, which records a save
// would leave out and why, which keys are taken twice, which references name nothing and
// which table files a save could not replace.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/AnsiString.h"
#include "storage/Outcome.h"
#include "storage/RowFault.h"
#include "storage/TableDescriptor.h"

// Why a save could not replace a table's file (see replaceFileAtomically).
struct WriteProblem {
    enum class Kind {
        NotRegularFile,     // a directory, FIFO, device or socket stands under the name
        NoWriteBits,        // the file has no write permission bit at all
        FileNotWritable,    // access(W_OK) on the file fails
        FolderNotWritable,  // access(W_OK) on the folder the file is replaced in fails
    };
    Kind kind;
    SystemError error;  // the call and errno that showed it, with its path
};

// What the check found in one table. Records are counted from 0 in file order; record r is
// row r of the grid the loader fills.
struct TableCheck {
    // A record a save would leave out: the table's rule fails for its row as loaded.
    struct LeftOut {
        int record = 0;
        RowFault fault;
        AnsiString field;  // the failing cell as the loader shows it
    };
    // A record whose key an earlier record already has: the finder always finds the earlier
    // one, so nothing can refer to this one.
    struct Duplicate {
        int record = 0;
        int first = 0;  // the earlier record with the same key
        AnsiString key;
    };
    // A reference of a record that names no record of the referenced table.
    struct Dangling {
        int record = 0;
        int line = 0;  // the line the record begins on, from 1
        int column = 0;
        AnsiString key;  // the key as the file holds it
    };

    const TableInfo* table = nullptr;
    LoadOutcome load;
    std::vector<LeftOut> leftOut;
    std::vector<Duplicate> duplicates;
    std::vector<Dangling> dangling;  // in record order, by column within a record
    // A file this table's references are looked up in that cannot be read: a save of this
    // table would then be refused.
    std::string unreadableReference;
    std::optional<WriteProblem> writeProblem;

    // True when a save of this table now would write every record it read: the file was read
    // to its end (or is missing), no record is left out and the file can be replaced.
    bool keepsEveryRecord() const;
};

// Checks each table of tables, in that order, in the working directory, with one reading of
// every referenced file for the whole check. The files are only read.
std::vector<TableCheck> checkRegistry(std::span<const TableInfo* const> tables);

// Why a save of the file at path could not replace it now, or nothing. A missing file needs
// only its folder to be writable.
std::optional<WriteProblem> writeProblemOf(const std::string& path);
