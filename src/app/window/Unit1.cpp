/*
 * Builds the form's working parts, connects their signals and passes the controls' events on to
 * them. At start the folder is entered first, then a table is chosen and loaded. Moving to another
 * folder or database runs in three stages: leaveRegistry puts the unsaved edits away, the registry
 * place is switched, and enterRegistry reads the shown table from the new place. A failure before
 * the switch ends the move with the old place still set.
 */
#include "app/window/Unit1.h"

#include <QCloseEvent>
#include <QStatusBar>

#include "app/TableChoices.h"
#include "app/window/DatabaseSession.h"
#include "app/window/FolderOpening.h"
#include "app/window/GridFinder.h"
#include "app/window/JournalKeeping.h"
#include "app/window/KeyReferences.h"
#include "app/window/MainMenu.h"
#include "app/window/NewRecords.h"
#include "app/window/Orientation.h"
#include "app/window/RecordCard.h"
#include "app/window/RecoveryKeeping.h"
#include "app/window/ReferenceNames.h"
#include "app/window/RowCommands.h"
#include "app/window/RowWarnings.h"
#include "app/window/SaveMerge.h"
#include "app/window/TablePrint.h"
#include "app/window/TableSession.h"
#include "app/window/TableTransfer.h"
#include "app/window/UndoBound.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/WindowFit.h"
#include "app/window/parts/WindowSettings.h"
#include "db/DatabasePlace.h"
#include "storage/RegistryPlace.h"

TForm1* Form1 = nullptr;

// Defined here, where the parts' headers are included: the unique_ptr members need complete types
// to delete, and the form's header only declares them.
TForm1::~TForm1() = default;

// The order matters: each part takes references to parts made above it, so moving one up could
// dereference a pointer that is still null. The controls, undoStack and menus_ are used but not
// made here, so they must exist before the call.
void TForm1::makeParts() {
    statusLine_ = new StatusLine(*statusBar());
    StatusLine& status = *statusLine_;
    session_ = std::make_unique<TableSession>(
        TableSession::Parts{*this, *pHead, *pTable, *cmbSelect, *undoStack, status});
    warnings_ = std::make_unique<RowWarnings>(*this, *pTable, *session_, status);
    keys_ = std::make_unique<KeyReferences>(*this, *pTable, *session_);
    // KeyReferences needs the session to be built, so the session gets its pointer back only
    // afterwards.
    session_->setKeyReferences(keys_.get());
    rows_ = std::make_unique<RowCommands>(*this, *pTable, *warnings_, *keys_, status);
    newRecords_ = std::make_unique<NewRecords>(*pTable, *session_, status);
    names_ = std::make_unique<ReferenceNames>(*pTable, *session_, *newRecords_);
    finder_ = std::make_unique<GridFinder>(*this, *pHead, *pTable);
    orientation_ = std::make_unique<Orientation>(*this, *pTable, *session_, status);
    folders_ = std::make_unique<FolderOpening>(*this, *orientation_, status);
    keeping_ = std::make_unique<RecoveryKeeping>(*session_, *pTable, *undoStack, status);
    merge_ = std::make_unique<SaveMerge>(
        SaveMerge::Parts{*this, *pTable, *session_, status, *statusBar()});
    // The bound reaches keeping_ through the form at each call. That holds while the form lets go
    // of its parts, since bound_ is declared after keeping_ and so goes first.
    bound_ = std::make_unique<UndoBound>(
        *undoStack, status, [this](const TableState& state) { return keeping_->keepState(state); });
    journal_ = std::make_unique<JournalKeeping>(*session_, *pTable, status);
    keeping_->setJournals(journal_.get());
    // Takes only parts that exist by now; the card, printing, transfer and database add their
    // commands further down.
    menus_->fill(
        {*pTable, *undoStack, *session_, *keeping_, *finder_, *rows_, *orientation_, *merge_});
    card_ = std::make_unique<RecordCard>(*this, *pTable, *session_, *undoStack);
    print_ = std::make_unique<TablePrint>(*this, *pTable, *session_, status);
    transfer_ = std::make_unique<TableTransfer>(*this, *pTable, *session_, status);
    menus_->addEditCommands({card_->action()});
    database_ = std::make_unique<DatabaseSession>(
        DatabaseSession::Parts{*this, *session_, *merge_, *warnings_, status});
    // Opened on a database from the command line: its saves are listened for from the start.
    database_->follow(std::dynamic_pointer_cast<DatabasePlace>(sharedRegistryPlace()));
    menus_->addOpenCommand(database_->openAction());
    menus_->addFileCommands({print_->actions().print, print_->actions().pdf,
                             transfer_->actions().exportCsv, transfer_->actions().importCsv});

    TableSession* session = session_.get();
    // Before another table is shown: its widths remembered, its view back to file order.
    connect(session, &TableSession::leaving, orientation_.get(), &Orientation::rememberTable);
    // Qt runs the slots of a signal in the order they were connected, so the widths are remembered
    // before the view is reset. In the same way orientation_ handles entered before the check for
    // missing widths below.
    connect(session, &TableSession::leaving, finder_.get(), &GridFinder::reset);
    connect(session, &TableSession::entered, orientation_.get(), &Orientation::tableEntered);
    // A table whose widths nothing remembers yet gets columns that fit what it shows first.
    connect(session, &TableSession::entered, this, [this](int k) {
        if (k >= 0 && WindowSettings().widths(k, pTable->grid().ColCount()).empty()) {
            fitColumns(*pHead, *pTable);
        }
    });
    connect(session, &TableSession::entered, menus_.get(), &MainMenu::tableEntered);
    connect(session, &TableSession::modifiedChanged, this, &QWidget::setWindowModified);
    connect(session, &TableSession::saved, keeping_.get(), &RecoveryKeeping::tableSaved);
    // The rows were judged against the files as they were; a save may have changed them.
    connect(session, &TableSession::saved, warnings_.get(), &RowWarnings::rejudge);
    connect(finder_.get(), &GridFinder::viewStateChanged, orientation_.get(),
            &Orientation::setViewState);
    connect(menus_.get(), &MainMenu::folderChosen, this, &TForm1::openFolder);
    connect(folders_.get(), &FolderOpening::entering, this, &TForm1::enterFolder);
    connect(database_.get(), &DatabaseSession::databaseChosen, this, &TForm1::openDatabase);
}

// The folder comes before the table, as the table files are read from it, and the selector is set
// before the handler that loads the choice.
void TForm1::FormCreate(TObject* Sender) {
    folders_->enterStartFolder();
    cmbSelect->setItemIndex(orientation_->lastTable(kVehiclesItem));
    cmbSelectChange(Sender);
}

void TForm1::cmbSelectChange(TObject* /*Sender*/) { session_->loadChosen(); }

void TForm1::pBtnAddClick(TObject* /*Sender*/) { rows_->appendRow(); }

void TForm1::pBtnSaveClick(TObject* /*Sender*/) { session_->save(); }

void TForm1::openFolder(const QString& folder) { folders_->open(folder); }

void TForm1::enterFolder(const QString& folder) {
    // Runs while the old folder is still the working directory, so that the edits are kept there.
    if (!leaveRegistry()) return;
    if (!orientation_->enterFolder(folder)) return;
    // A null place stands for the files of the folder, so a database opened earlier is no longer
    // used or followed.
    setRegistryPlace(nullptr);
    database_->follow(nullptr);
    enterRegistry();
}

bool TForm1::leaveRegistry() {
    // Text still in an open cell editor becomes part of the grid first, or it would be missing
    // from what is kept.
    pTable->commitEdit();
    // The edits belong to the folder they were made in: kept there, not carried over.
    const QString failed = keeping_->keepUnsaved();
    // keepUnsaved returns the message to show, empty when it succeeded. On false the caller must
    // stop, before the place is switched.
    if (!failed.isEmpty()) {
        statusLine_->setMessage(failed);
        return false;
    }
    // Only after the edits are kept: until then the journal is not let go.
    journal_->letGo();
    return true;
}

void TForm1::openDatabase(const QString& target) {
    pTable->commitEdit();
    std::shared_ptr<DatabasePlace> place = database_->connectTo(target);
    // The connection is tried first and || stops at a null place, so a database that cannot be
    // opened leaves the edits and the journal untouched.
    if (!place || !leaveRegistry()) return;
    // A question still open about entering a folder no longer applies once the window moves to a
    // database.
    folders_->dropQuestion();
    setRegistryPlace(place);
    database_->follow(place);
    enterRegistry();
}

void TForm1::enterRegistry() {
    // Reads from whatever place is set by now, so both callers switch it before this call.
    session_->reread();
    // What undo held belongs to the folder left.
    undoStack->clear();
    keeping_->forgetRestored();
    // The table just read counts as unmodified, and only then are edits kept earlier in this place
    // offered.
    session_->markClean();
    keeping_->offerUnsaved();
}

void TForm1::closeEvent(QCloseEvent* event) {
    pTable->commitEdit();
    // Ignoring the event keeps the window open, with the journal still held and nothing remembered
    // for the next run.
    if (!keeping_->mayClose()) {
        event->ignore();
        return;
    }
    // The recovery files hold the unsaved edits now, or they were given up.
    journal_->letGo();
    orientation_->rememberWindow();
    TForm::closeEvent(event);
}
