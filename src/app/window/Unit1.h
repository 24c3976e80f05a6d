#pragma once

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <optional>
#include <set>

#include "app/window/parts/EditTracker.h"
#include "app/window/parts/FindBar.h"
#include "app/rows/RowJudging.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/UndoCommands.h"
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
    // Lets go of the signals of its children first: they outlive the form's own part while
    // the widget is taken apart.
    ~TForm1() override;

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
    // Undone back to where it was loaded or saved, it is not, whatever edits came between.
    bool modified() const;

    // Nothing lost, nothing silent (Unit1Keeping.cpp). Loads the shown table again, as an
    // undoable step (Файл › Перечитать).
    void reread();
    // Saves the data grid even over a file changed since it was loaded (Сохранить поверх).
    void saveOver();
    // Puts the unsaved edits kept for table k back into the grid (switching to it first), as
    // an undoable step.
    void restoreUnsaved(int k);
    // The shown table as it stands, and showing one in its place (undo and redo of a switch).
    TableState shownState() const;
    void showState(const TableState& state);
    // Keeps the unsaved edits of the shown table, and those a table switch discarded that
    // undo still holds, in recovery files. Returns what went wrong, or an empty text.
    QString keepUnsaved();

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

    // Nothing lost, nothing silent (Unit1Keeping.cpp).
    void setUpKeeping();
    void makeKeepingMenu();
    // Says text in the status line until the next message.
    void report(const QString& text);
    // Sets both grids up for table k without loading it.
    void setUpTable(int k);
    // A choice of the selector: the table shown is loaded, as one undoable step.
    void switchTable(TObject* sender);
    // Writes the data grid to the shown table's file; expected: what the file must still be.
    void save(const FileIdentity* expected);
    // Says, at start, which tables have unsaved edits kept from before.
    void offerUnsaved();
    void fillUnsaved(QMenu* menu);
    // Says how many records of other tables refer to the keys of rows that are deleted or to
    // keys that are changed.
    void reportReferences(const std::vector<AnsiString>& keys, bool deleted);

    GridEditRecorder* recorder_ = nullptr;  // owned by pTable
    FileIdentity loadedIdentity_;           // of the file the grid was loaded from or saved to
    QAction* reread_ = nullptr;             // owned by the form
    QAction* saveOver_ = nullptr;           // owned by the form
    bool closeAnyway_ = false;  // the unsaved edits could not be kept; a second close discards
    std::vector<AnsiString> changedKeys_;  // keys changed in this turn of the event loop
    int reports_ = 0;                      // messages said so far
    // Tables whose kept edits were put back: their recovery file goes at their next save. The
    // others' stay until they are, whatever is saved meanwhile.
    std::set<int> restored_;
    GridKeys keyIndex_;  // of the data grid, for the repeated-key warning
    // Every row judged again once this turn of the event loop is over.
    void rejudgeSoon();
    // Pushes the step that showed the table now shown in place of before.
    void pushShown(const QString& text, TableState before);
    bool rejudgePending_ = false;
    // The undo stack's index where the grid is what was last loaded or saved (-1: none), and
    // the command that led there, so that a clean point dropped with the redo steps is not
    // taken for one that a new step reaches.
    int cleanAt_ = 0;
    const QUndoCommand* cleanCommand_ = nullptr;
    void setCleanAt(int index);
    // The grid as it stands is what was loaded or saved.
    void markClean();
    void showModified() { setWindowModified(modified()); }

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
    StatusLine* statusLine_ = nullptr;  // owned by the status bar
    FindBar* findBar_ = nullptr;        // owned by findArea_
    QToolBar* findArea_ = nullptr;      // owned by the form
    QTimer* filterTimer_ = nullptr;     // owned by the form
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
