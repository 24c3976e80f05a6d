#pragma once

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QUndoStack>

#include "platform/widgets/GridView.h"

class GridFinder;
class Orientation;
class RecoveryKeeping;
class RowCommands;
class SaveMerge;
class TableSession;

// The menu bar: every command of the window in one place, each with its key. The table menu
// works as the selector and shows which table is shown.
//
// Needs the window, whose menu bar holds the menus (and owns them); fill needs what the
// commands act on. All must outlive it. The form owns it.
class MainMenu : public QObject {
    Q_OBJECT

  public:
    // Puts the menus on the window's bar, empty, so that the bar has its height when the
    // controls are placed.
    explicit MainMenu(QMainWindow& window);

    // What the commands act on.
    struct Commands {
        TStringGridView& table;  // an open cell edit is kept before a save
        QUndoStack& undo;
        TableSession& session;
        RecoveryKeeping& keeping;
        GridFinder& finder;
        const RowCommands& rows;
        const Orientation& orientation;  // the recent folders
        SaveMerge& merge;                // merging with the file, saving over it
    };
    // Fills the menus; the save command also goes into the data grid's context menu.
    void fill(const Commands& commands);

    // Puts actions into the file menu, after its commands on the folder's tables and before
    // the exit, and into the edit menu, after the rest.
    void addFileCommands(const QList<QAction*>& actions);
    void addEditCommands(const QList<QAction*>& actions);
    // Puts action into the file menu after the commands that open a folder (another place
    // the registry can be opened in).
    void addOpenCommand(QAction* action);

    // Table k is shown: its item is checked.
    void tableEntered(int k);

  signals:
    // The user chose a folder to open, in the dialog or among the recent ones.
    void folderChosen(const QString& folder);

  private:
    void fillFile(const Commands& commands);
    void fillEdit(const Commands& commands);
    void fillTables(TableSession& session);
    void fillHelp();
    void fillRecentFolders(QMenu* menu, const Orientation& orientation);
    void fillUnsaved(QMenu* menu, RecoveryKeeping& keeping);

    QMainWindow& window_;
    struct Menus {
        QMenu* file;
        QMenu* edit;
        QMenu* tables;
        QMenu* help;
    };
    Menus menus_;                   // owned by the menu bar
    QList<QAction*> tableActions_;  // item k of the selector; owned by the menu bar
    QAction* beforeExit_ = nullptr;  // the file menu's separator above its exit
    QAction* afterOpen_ = nullptr;   // the file menu's first command after those that open
};
