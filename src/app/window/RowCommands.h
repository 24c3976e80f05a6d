#pragma once

#include <QAction>
#include <QObject>
#include <QWidget>

#include "platform/widgets/GridView.h"

class KeyReferences;
class RowWarnings;
class StatusLine;

// The commands on the data grid's rows and cells: add a row at the end, insert one, delete
// rows, and cut, copy, paste and clear cells. Each is an action with its keys; those on cells
// are in the grid's context menu and work while it has the focus, adding a row works anywhere
// in the window.
//
// Needs the window, which owns the add action, the data grid, which owns the others, the row
// warnings (what deleted keys leave pointing at nothing), the key references (whether rows
// whose keys others name may go) and the status line (what a paste left out); all must
// outlive it. The form owns it.
class RowCommands : public QObject {
  public:
    RowCommands(QWidget& window, TStringGridView& table, RowWarnings& warnings,
                const KeyReferences& keys, StatusLine& status);

    struct Actions {
        QAction* add;
        QAction* insert;
        QAction* cut;
        QAction* copy;
        QAction* paste;
        QAction* clear;
        QAction* deleteRows;
    };
    const Actions& actions() const { return actions_; }

    // Appends one empty row to the data grid.
    void appendRow();
    // A new row at the end, before the input row (which stays last and empty), and the
    // cursor in its first cell.
    void addRowAndGoThere();

  private:
    void deleteRows();

    TStringGridView& table_;
    RowWarnings& warnings_;
    const KeyReferences& keys_;
    StatusLine& status_;
    Actions actions_;
};
