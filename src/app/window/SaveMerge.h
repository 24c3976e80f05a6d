#pragma once

#include <QAction>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/widgets/GridView.h"
#include "storage/Outcome.h"
#include "storage/RowMerge.h"

class ConflictDialog;
struct TableVersions;
class FileWatch;
class StatusLine;
class TableSession;

// Two clerks saving one table: when the shown table's file changed on disk since it was
// loaded (a save found it so, or the watch of the file saw it happen), the window says so in
// the status line with «Перечитать» and «Объединить» beside it; a refused save also asks in a
// small question. Nothing changes in the grid until the clerk chooses.
//
// «Объединить» merges by row: the version loaded (the bytes the session kept), the file now
// and the grid. What only one side changed is taken from it; a row both changed is shown side
// by side (ConflictDialog) for the clerk to choose. The grid then becomes the merged rows as
// one undoable step and is saved, expecting the file as it was just read. «Сохранить поверх»
// first lists what it would undo of the file's changes and asks.
//
// Needs the window (the dialogs' parent), the data grid, the session, the status line and the
// bar it stands on; all must outlive it. The form owns it.
class SaveMerge : public QObject {
    Q_OBJECT

  public:
    struct Parts {
        QWidget& window;
        TStringGridView& table;
        TableSession& session;
        StatusLine& status;
        QStatusBar& bar;
    };
    explicit SaveMerge(const Parts& parts);
    ~SaveMerge() override;
    SaveMerge(const SaveMerge&) = delete;
    SaveMerge& operator=(const SaveMerge&) = delete;

    // Merges the grid with the file as it is now (Файл › Объединить).
    void merge();
    // Saves over the file as it is now once the clerk agreed to what that undoes of its
    // changes; without asking when it undoes nothing (Файл › Сохранить поверх).
    void saveOver();

    // The shown table was saved elsewhere, as message says (another clerk's save to a
    // database): said with «Перечитать» and «Объединить» beside it, as a file changed on disk.
    void changedElsewhere(const QString& message);

    // «Объединить», enabled while the file is known to differ from the one loaded.
    QAction* mergeAction() const { return mergeAction_; }
    // The question or dialog now open, if any.
    QWidget* openQuestion() const;

  signals:
    // Whether a merge is what the file on disk calls for.
    void offered(bool offered);

  private:
    struct Pending;

    void tableEntered(int k);
    void saved(bool written);
    void refusedAsChanged(bool refused);
    void changedOnDisk();
    // Shows or hides the status line's buttons and the menu's enabling.
    void offer(bool offered);
    void askAboutRefusal();
    void finishMerge();
    void closeQuestion();
    // The first steps of a merge or a save over: the cell being edited committed and the
    // question closed; returns the shown table, or -1 for none.
    int startWork();
    // The three versions of table k, read under a progress note (doing names it, %1 the table).
    TableVersions versionsOf(int k, const char* doing);

    QWidget& window_;
    TStringGridView& table_;
    TableSession& session_;
    StatusLine& status_;
    QAction* mergeAction_;              // owned by this
    QAction* rereadAction_;             // owned by this
    QToolButton* rereadButton_;         // owned by the bar
    QToolButton* mergeButton_;          // owned by the bar
    FileWatch* watch_;                  // owned by this
    QPointer<QWidget> question_;        // a message box or the conflict dialog
    std::unique_ptr<Pending> pending_;  // a merge waiting for the clerk's choices
};
