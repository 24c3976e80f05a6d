#pragma once

#include <QMainWindow>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/widgets/GridView.h"

class StatusLine;
class TableSession;

// What tells the user where they are, and what the window remembers of it between runs: the
// place in the status line (the table, its rows, a filter or sort, the folder), the title with
// the folder, the folder in use and the recent ones, the window's geometry, the table shown
// last and each table's column widths.
//
// Needs the window, the data grid, the session (which table is shown) and the status line;
// all must outlive it. The form owns it.
class Orientation : public QObject {
  public:
    Orientation(QMainWindow& window, TStringGridView& table, const TableSession& session,
                StatusLine& status);

    // Tells the place and the title as they are now.
    void show();
    // What the view shows of the grid besides its rows (a filter, a sort), or empty.
    void setViewState(const QString& state);

    // The table shown when the window last closed, or fallback.
    int lastTable(int fallback) const;
    // After table k is shown: the widths remembered for it replace the design's.
    void tableEntered(int k);
    // Before another table is shown: its column widths and itself are remembered.
    void rememberTable();
    // As the window closes: the table and the window's geometry are remembered.
    void rememberWindow();

    // Makes folder the working directory, where the table files are, and the most recent
    // folder; false if it cannot be entered, which changes nothing.
    bool enterFolder(const QString& folder);
    // Most recent first.
    QStringList recentFolders() const;

  private:
    QMainWindow& window_;
    TStringGridView& table_;
    const TableSession& session_;
    StatusLine& status_;
    QString viewState_;
};
