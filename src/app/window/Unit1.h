#pragma once

#include <QString>
#include <QUndoStack>
#include <memory>

#include "platform/widgets/Forms.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/StdControls.h"

class FolderOpening;
class DatabaseSession;
class GridFinder;
class JournalKeeping;
class KeyReferences;
class MainMenu;
class NewRecords;
class Orientation;
class RecordCard;
class RecoveryKeeping;
class ReferenceNames;
class RowCommands;
class RowWarnings;
class SaveMerge;
class StatusLine;
class TablePrint;
class TableSession;
class TableTransfer;
class UndoBound;

// The main form: a table selector and two buttons on the left, and on the right the header
// grid of column titles over the data grid of the chosen table's records. The controls are
// owned by the form (Qt parents); the members only point at them. Besides its controls and
// their handlers the form holds only the objects it hands its jobs to, and ties them together:
// the shown table's session, the keeping of unsaved edits, finding rows, the orientation, the
// menus, the row commands, the row warnings, new records and the names beside numbers, merging
// with a changed file, the undo bound, the journal, the record card, printing and the CSV files
// (each says what it does in its header).
class TForm1 : public TForm {
  public:
    // Builds the controls as the form was designed (Unit1Form.cpp) and the objects it hands
    // its jobs to; nothing is loaded until OnCreate is raised.
    explicit TForm1(TComponent* Owner);
    // Lets go of its objects first, while the controls they use are still whole.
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
    // Opens the window on the table shown last time, or the vehicles.
    void FormCreate(TObject* Sender);

    // Opens folder as the user asks for it: one that cannot be entered changes nothing (the
    // status line says why), of one without tables the user is asked first (FolderOpening.h).
    void openFolder(const QString& folder);
    // Opens the registry in the database target names (a connection URI or service name) and
    // loads the shown table from there, as openFolder does for a folder; one that cannot be
    // opened changes nothing and the status line says why.
    void openDatabase(const QString& target);

    // The edits that can be undone; owned by the form. Its undo and redo actions are in the
    // menu.
    QUndoStack* undoStack = nullptr;

    // The shown table's session (which table, loads and saves, whether it is modified).
    TableSession& session() const { return *session_; }
    // The keeping of unsaved edits in recovery files.
    RecoveryKeeping& keeping() const { return *keeping_; }
    // Merging with the file changed on disk, and saving over it.
    SaveMerge& merge() const { return *merge_; }
    // The undo history's bound of memory.
    UndoBound& undoBound() const { return *bound_; }
    // The journal of unsaved edits, written as they are made.
    JournalKeeping& journal() const { return *journal_; }
    // The record card, printing, and the CSV export and import.
    RecordCard& card() const { return *card_; }
    TablePrint& printing() const { return *print_; }
    TableTransfer& transfer() const { return *transfer_; }

  protected:
    // Keeps the unsaved edits and remembers the window's geometry, table and column widths
    // for the next run.
    void closeEvent(QCloseEvent* event) override;

  private:
    // Places the controls as the form was designed (Unit1Form.cpp).
    void placeControls();
    // Makes the objects the form hands its jobs to and ties them together.
    void makeParts();
    // Makes folder the working directory, where the table files are, and loads the shown
    // table from there; the unsaved edits stay kept in the folder left. A folder that cannot
    // be entered changes nothing.
    void enterFolder(const QString& folder);
    // The first and last steps of opening another registry: the unsaved edits kept where they
    // were made (false: they could not be, as the status line says), and the shown table
    // loaded from the new place with nothing of the old one left to undo.
    bool leaveRegistry();
    void enterRegistry();

    StatusLine* statusLine_ = nullptr;  // owned by the status bar
    // Let go of in the reverse of this order.
    std::unique_ptr<TableSession> session_;
    std::unique_ptr<RowWarnings> warnings_;
    std::unique_ptr<KeyReferences> keys_;
    std::unique_ptr<RowCommands> rows_;
    std::unique_ptr<NewRecords> newRecords_;
    std::unique_ptr<ReferenceNames> names_;  // asks newRecords_
    std::unique_ptr<GridFinder> finder_;
    std::unique_ptr<Orientation> orientation_;
    std::unique_ptr<FolderOpening> folders_;
    std::unique_ptr<RecoveryKeeping> keeping_;
    std::unique_ptr<SaveMerge> merge_;
    std::unique_ptr<UndoBound> bound_;
    std::unique_ptr<JournalKeeping> journal_;
    std::unique_ptr<RecordCard> card_;
    std::unique_ptr<TablePrint> print_;
    std::unique_ptr<TableTransfer> transfer_;
    std::unique_ptr<DatabaseSession> database_;
    std::unique_ptr<MainMenu> menus_;
};

extern TForm1* Form1;
