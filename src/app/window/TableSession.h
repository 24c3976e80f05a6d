#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/parts/UndoCommands.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/StdControls.h"
#include "storage/Outcome.h"

class EditTracker;
class KeyReferences;
class ShownLoad;
class SaveReview;
class StatusLine;

// The session of the shown table: which table the grids show (held here alone: the selector
// is where it is asked for and shown), the identity of the file it was loaded from or last
// saved to, its load, save, save over and reread, a table shown in place of another as one
// undoable step, and the one answer to whether the grid holds unsaved edits.
//
// Needs the window (over which a long load shows its progress), the header and data grids,
// the selector, the undo stack and the status line; all of them must outlive it. The form owns
// it. The edit tracker and the undo recorder it puts on the data grid are its own.
class TableSession : public QObject {
    Q_OBJECT

  public:
    struct Parts {
        QWidget& window;
        TStringGridView& head;
        TStringGridView& table;
        TComboBox& selector;
        QUndoStack& undo;
        StatusLine& status;
    };
    explicit TableSession(const Parts& parts);
    ~TableSession() override;
    TableSession(const TableSession&) = delete;
    TableSession& operator=(const TableSession&) = delete;

    // The selector item of the table the grids are set up for, or -1 for none.
    int shown() const { return shown_; }

    // True while a table is being loaded into the data grid and its first rows are shown: the
    // grid is not whole yet. A choice of another table meanwhile stops that load and loads the
    // one chosen; a save is refused.
    bool loading() const { return load_ != nullptr; }

    // True while the data grid differs from what was last loaded or saved ("*" in the title).
    // Undone back to where it was loaded or saved, it is not, whatever edits came between.
    bool modified() const;

    // Sets both grids up for the table the selector names and loads it into the data grid;
    // the load is no undo step of its own (whoever asked for it records it as a whole).
    void loadChosen();
    // What follows a load besides it: the grid is then the clean state.
    void loaded();
    // A choice of the selector: the table chosen is loaded as one undoable step, the grid it
    // replaces (with whatever edits it held) one Ctrl+Z away.
    void switchToChosen();
    // Chooses table k as a choice in the selector does (the same table again included).
    void choose(int k);
    // Loads the shown table again, as an undoable step (Файл › Перечитать).
    void reread();
    // Writes the data grid to the shown table's file, unless the file changed since it was
    // loaded; first asks about rows it would leave out or write otherwise than shown (the
    // save review), and writes nothing unless told to. The rows written then show what the
    // file holds; rows left out stay as they are, unsaved.
    void save();
    // Saves the data grid even over a file changed since it was loaded (Сохранить поверх).
    void saveOver();

    // The identity of the file the grid was loaded from or last saved to.
    const FileIdentity& identity() const { return loadedIdentity_; }
    // The shown table as it stands, and showing one in its place (undo and redo of a switch):
    // its file read again with the edits over it, or its copy; the status line says when it
    // cannot come back exactly as it was.
    TableState state() const;
    void show(const TableState& state);
    // The cells of the grid state tells (its file read into a grid of its own, if need be).
    GridCells cellsOf(const TableState& state) const;
    // Pushes the step that showed the table now shown in place of before.
    void pushShown(const QString& text, TableState before);
    // The grid as it stands is what was loaded or saved.
    void markClean();
    // What a save asks about changed keys that other tables' records name, and carries over
    // (none: nothing is asked or carried); it must outlive this, or be set back to none.
    void setKeyReferences(KeyReferences* keys) { keys_ = keys; }

    // The file as the grid was loaded from it or last saved to it: its identity, and its bytes
    // (null when there was no file), kept for a merge with what the file holds later.
    const FileIdentity& loadedIdentity() const { return loadedIdentity_; }
    const std::shared_ptr<const std::string>& loadedBytes() const { return loadedBytes_; }

  signals:
    // Another table (or the same one again) is about to be shown: the one going still is.
    void leaving();
    // Table k (or none, -1) is shown, its grid whole.
    void entered(int k);
    // The answer of modified() may have changed.
    void modifiedChanged(bool modified);
    // Table k was saved; written: the file now holds the grid (no row was left out).
    void saved(int k, bool written);
    // Whether saving over the file is what the last save calls for: it found the file changed.
    void saveOverOffered(bool offered);

  private:
    // Sets both grids up for table k without loading it.
    void setUpTable(int k);
    // Loads table k into the data grid, its first rows shown while the rest is read; nullopt
    // when another table was chosen meanwhile (the grid holds part of k, to be thrown away).
    // closeAsked: set when the window was asked to close during the load.
    std::optional<LoadOutcome> loadShown(int k, bool& closeAsked);
    // Says a refusal of what needs the whole table, while a load goes on; false: none goes on.
    bool refusedWhileLoading(const QString& what);
    // Writes the data grid to the shown table's file; expected: what the file must still be.
    void saveExpecting(const FileIdentity* expected);
    void setCleanAt(int index);
    // Rows a save just left out: the grid stays modified until they are saved or deleted.
    void keepUnsaved(const std::vector<int>& rows);
    void showModified() { emit modifiedChanged(modified()); }

    QWidget& window_;
    TStringGridView& head_;
    TStringGridView& table_;
    TComboBox& selector_;
    QUndoStack& undo_;
    StatusLine& status_;
    int shown_ = -1;
    FileIdentity loadedIdentity_;  // of the file the grid was loaded from or saved to
    std::shared_ptr<const std::string> loadedBytes_;  // that file's bytes, shared, never changed
    // Where the rows of the grid as it was last marked clean come from in a load of that file
    // (rows a save left out blank are its own); nullopt when it cannot be told.
    std::optional<std::vector<GridEdits::Run>> cleanLayout_;
    // Two marks of the clean state, which modified() reads together: the tracker says whether
    // the grid's texts differ from it, the undo stack's index (with the command that led
    // there, so that a clean point dropped with the redo steps is not taken for one that a
    // new step reaches) where it is (-1: none).
    QPointer<EditTracker> tracker_;  // on the data grid
    GridEditRecorder* recorder_;     // owned by the data grid
    int cleanAt_ = 0;
    const QUndoCommand* cleanCommand_ = nullptr;
    bool cleanTracked_ = false;  // the undo stack's clean index follows cleanAt_
    KeyReferences* keys_ = nullptr;
    std::unique_ptr<SaveReview> review_;  // asked before a save writes
    ShownLoad* load_ = nullptr;           // the load under way, if any
};
