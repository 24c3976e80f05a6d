#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <optional>

#include "app/EditTracker.h"
#include "app/FindBar.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/StdControls.h"

// The main form: a table selector and two buttons on the left, and on the right the header
// grid of column titles over the data grid of the chosen table's records. The controls are
// owned by the form (Qt parents); the members only point at them.
class TForm1 : public TForm {
  public:
    // Builds the controls as the form was designed (Unit1Form.cpp); nothing is loaded until
    // OnCreate is raised.
    explicit TForm1(TComponent* Owner);

    TPanel* Panel1;
    TPanel* Panel2;
    TStringGridView* pHead;
    TComboBox* cmbSelect;
    TStringGridView* pTable;
    TButton* pBtnAdd;
    TButton* pBtnSave;

    // Sets both grids up for the chosen table and loads it; any unsaved edit is discarded.
    void cmbSelectChange(TObject* Sender);
    // Appends one empty row to the data grid.
    void pBtnAddClick(TObject* Sender);
    // Writes the data grid to the chosen table's file; the grid stays as it is.
    void pBtnSaveClick(TObject* Sender);
    // Opens the window on the vehicles table.
    void FormCreate(TObject* Sender);

    // Makes folder the working directory, where the table files are, and loads the shown
    // table from there; a folder that cannot be entered changes nothing.
    void openFolder(const QString& folder);

    // Chooses table k as a choice in the selector does (the same table again included).
    void chooseTable(int k);

    // The edits that can be undone; owned by the form. Its undo and redo actions are in the
    // menu.
    QUndoStack* undoStack = nullptr;

    // True while the data grid differs from what was last loaded or saved ("*" in the title).
    bool modified() const { return tracker_->modified(); }

  protected:
    // Remembers the window's geometry, table and column widths for the next run.
    void closeEvent(QCloseEvent* event) override;

  private:
    // The status line, the title and what is remembered between runs (Unit1Orientation.cpp).
    void setUpOrientation();
    void showOrientation();
    void chooseFolder();
    void fillRecentFolders(QMenu* menu);
    // Before another table is shown: its column widths and itself are remembered.
    void rememberTable();
    // After a table is set up: the widths remembered for it replace the design's.
    void tableShown();

    // Find, filter and sort (Unit1Find.cpp).
    void setUpFind();
    void openFind();
    void closeFind();
    // Goes to the next (or previous) cell holding the find bar's text, after the current cell
    // or, fromCurrent, from it on.
    void findNext(bool forward, bool fromCurrent = false);
    CellNeedle findNeedle() const;
    void applyFilter();
    void sortBy(int col);
    // Tells the status line whether a filter or a sort is on.
    void showViewState();
    // Before another table is shown: no filter, no sort, the find bar closed.
    void resetView();

    // The editing beyond the old window (Unit1Editing.cpp): rows a save would leave out are
    // marked, reference cells offer their keys, blocks are copied and pasted, rows deleted,
    // and the buttons have shortcuts.
    void setUpEditing();
    // The menu bar (MainMenu.cpp): every command of the window, with its shortcut. The menus
    // are made first, empty, so that the bar has its height when the controls are placed.
    void makeMenus();
    void setUpMenu();
    // What follows a load, or a save that rewrote the file (written), besides the old
    // handlers: the grid is then the clean state.
    void loaded();
    // Ctrl+N and the add button: a new row at the end, and the cursor in its first cell.
    void addRowAndGoThere();
    void saved(bool written);

    EditTracker* tracker_ = nullptr;  // owned by pTable

    // The commands shared by the menu bar, the grid's context menu and the buttons; the
    // actions are owned by the widgets they were made on.
    struct Commands {
        QAction* add = nullptr;
        QAction* insert = nullptr;
        QAction* save = nullptr;
        QAction* cut = nullptr;
        QAction* copy = nullptr;
        QAction* paste = nullptr;
        QAction* clear = nullptr;
        QAction* deleteRows = nullptr;
    };
    Commands commands_;
    QLabel* orientation_ = nullptr;  // owned by the status bar
    FindBar* findBar_ = nullptr;     // owned by findArea_
    QToolBar* findArea_ = nullptr;   // owned by the form
    QTimer* filterTimer_ = nullptr;  // owned by the form
    // Up to this many rows a filter pass fits in a keystroke (about 10 ms per 100,000 rows).
    static constexpr int kImmediateFilterRows = 100000;
    QString viewState_;  // says that a filter or a sort is on, or is empty
    int shownTable_ = -1;
    struct Menus {
        QMenu* file = nullptr;
        QMenu* edit = nullptr;
        QMenu* tables = nullptr;
        QMenu* help = nullptr;
    };
    Menus menus_;                   // owned by the menu bar
    QList<QAction*> tableActions_;  // item k of the selector; owned by the menu bar
};

extern TForm1* Form1;
