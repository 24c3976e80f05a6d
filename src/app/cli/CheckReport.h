#pragma once

#include <QByteArray>
#include <QString>

// The report of --check: the check of the six tables in the working directory (see
// tables/RegistryCheck.h), as text for people or as JSON for scripts.
//
// The JSON is one object:
//   {"folder": "/abs/path", "keepsEveryRecord": true|false, "tables": [TABLE, ...]}
// with one TABLE per table in the selector's order:
//   {"name": "transports", "file": "transports.txt",
//    "status": "read" | "missing" | "not-regular-file" | "unreadable",
//    "error": null | "open transports.txt: Permission denied",
//    "records": 12,                       // records read
//    "stop": null | {"line": 40, "offset": 812, "bytesLeft": 37},   // reading ended early
//    "leftOut": [{"record": 12, "column": "owner",
//                 "fault": "empty" | "break-word" | "zero-number" | "unresolved",
//                 "reason": "Строка не будет сохранена: ..."}],
//    "duplicateKeys": [{"record": 7, "firstRecord": 2, "key": "..."}],
//    "danglingReferences": [{"record": 12, "line": 45, "column": "owner",
//                            "table": "owners", "key": "99"}],
//    "tooLargeFields": [{"record": 3, "column": "description", "bytes": 536870912}],
//                                         // more than the window can show (LargeFields.h)
//    "unreadableReference": null | "owners.txt",   // a save of this table would be refused
//    "writeProblem": null | {"kind": "not-regular-file" | "no-write-bits" |
//                            "file-not-writable" | "folder-not-writable",
//                            "error": "access transports.txt: Permission denied"},
//    "keepsEveryRecord": true|false}
// Records are numbered from 1 in file order; lines from 1; texts are UTF-8. A line of 0 is
// not known.

struct CheckReport {
    bool keepsEveryRecord = true;  // saving every table now would keep every record
    QByteArray text;               // UTF-8
};

// Checks the tables of the working directory; json chooses the JSON form of the report. The
// report names registry as where the tables are ("folder"), or the working directory's path.
CheckReport checkRegistryReport(bool json, const QString& registry = QString());
