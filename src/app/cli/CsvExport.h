#pragma once

#include <QByteArray>
#include <QString>

#include "app/TableChoices.h"
#include "platform/TStringGrid.h"

// A table as the grid shows it, as CSV for spreadsheets (RFC 4180): UTF-8, CRLF line ends, a
// header row of the window's column titles, then one line per record. A field that holds a
// comma, a double quote, CR or LF is quoted, its quotes doubled.

// The CSV of grid as loaded for choice: the header, then every row but the last, the empty
// input row that a load ends with.
QByteArray csvOf(const TableChoice& choice, const TStringGrid& grid);

// What --export-csv did.
struct CsvExport {
    bool written = true;  // false: the table could not be read or the CSV not written
    QString message;      // for standard error: why not, or that reading ended early
};

// Loads the table of choice from the working directory and writes its CSV to file (see
// writeOutputFile: a FIFO or character device as a stream, a regular file replaced whole or
// left as it was), or to standard output when file is "-". A table with a field too large to
// show (see LargeFields.h) is not exported at all, rather than with that field empty.
CsvExport exportCsv(const TableChoice& choice, const QString& file);
