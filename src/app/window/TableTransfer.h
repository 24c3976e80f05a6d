#pragma once

#include <QAction>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/widgets/GridView.h"

class StatusLine;
class TableSession;

// The shown table to and from CSV files, as spreadsheets read and save them. The export
// writes the data grid as the command line's --export-csv writes the table's file (see
// CsvExport.h: the same bytes for the same rows), unsaved edits included. The import appends
// the rows of a CSV file (see CsvReading.h) before the input row, its columns taken by their
// titles, as one undoable step, each cell taken as a paste takes it; the status line then
// says what was taken and what was not.
//
// Needs the window (its file dialogs), the data grid, the session (which table is shown) and
// the status line; all must outlive it. The form owns it; the actions are the window's.
class TableTransfer : public QObject {
  public:
    TableTransfer(QWidget& window, TStringGridView& table, const TableSession& session,
                  StatusLine& status);

    struct Actions {
        QAction* exportCsv;
        QAction* importCsv;
    };
    const Actions& actions() const { return actions_; }

    // Writes the CSV of the data grid to path, replacing a file there whole (or leaving it as
    // it was); returns whether it wrote.
    bool exportCsv(const QString& path);

    // What an import did.
    struct Imported {
        bool read = false;      // false: the file could not be read or names no column
        int taken = 0;          // rows appended
        int refused = 0;        // rows left out: nothing under a column of the table
        QStringList unknown;    // the file's column titles the table has no column for
        int leftOutBySave = 0;  // appended rows a save would leave out as they stand
    };
    // Appends the rows of the CSV file at path; says in the status line what it did.
    Imported importCsv(const QString& path);

  private:
    QWidget& window_;
    TStringGridView& table_;
    const TableSession& session_;
    StatusLine& status_;
    Actions actions_;
};
