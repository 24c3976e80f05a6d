/*
 * Builds the window's menu bar and connects its items to the objects that do the work, keeping
 * little state of its own. The constructor makes the four empty menus, which fixes their order;
 * fill then puts in the items and must run once, before the add functions, which place further
 * commands by positions it remembers. The handlers hold references to the objects in Commands, so
 * these must live as long as the items can be triggered. A folder choice leaves as the signal
 * folderChosen. Two submenus are rebuilt whenever they are about to open.
 */
#include "app/window/MainMenu.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/FolderOpening.h"
#include "app/window/GridFinder.h"
#include "app/window/Orientation.h"
#include "app/window/RecoveryKeeping.h"
#include "app/window/RowCommands.h"
#include "app/window/SaveMerge.h"
#include "app/window/TableSession.h"
#include "app/window/parts/Command.h"

namespace {
// Lets the code here call tr() in the context MainMenu.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(MainMenu)
};
}  // namespace

MainMenu::MainMenu(QMainWindow& window) : window_(window) {
    QMenuBar* bar = window.menuBar();
    menus_.file = bar->addMenu(Text::tr("&Файл"));
    menus_.edit = bar->addMenu(Text::tr("&Правка"));
    menus_.tables = bar->addMenu(Text::tr("&Таблица"));
    menus_.help = bar->addMenu(Text::tr("&Справка"));
}

// A second call would add the items again and shift the indexes that tableEntered relies on.
void MainMenu::fill(const Commands& commands) {
    fillFile(commands);
    fillEdit(commands);
    fillTables(commands.session);
    fillHelp();
}

void MainMenu::fillFile(const Commands& commands) {
    TStringGridView& table = commands.table;
    TableSession& session = commands.session;
    // As the save button, anywhere in the window; an open cell edit is kept first.
    QAction* save = commandOn(window_, Text::tr("&Сохранить"), {QKeySequence::Save},
                              Qt::WindowShortcut, *this, [&table, &session] {
                                  table.commitEdit();
                                  session.save();
                              });
    // The grid and the menu share one action, so its shortcut and enabled state cannot differ
    // between them.
    table.addAction(save);

    QMenu* file = menus_.file;
    QAction* open = file->addAction(Text::tr("&Открыть папку…"), this, [this] {
        // An empty answer means that no folder was chosen, and nothing is emitted.
        const QString folder = askForFolder(window_, QDir::currentPath());
        if (!folder.isEmpty()) emit folderChosen(folder);
    });
    open->setShortcut(QKeySequence::Open);
    QMenu* recent = file->addMenu(Text::tr("&Последние папки"));
    const Orientation& orientation = commands.orientation;
    // Filled now so that the submenu is not empty before its first opening, then again at each
    // opening, as the list can change meanwhile.
    fillRecentFolders(recent, orientation);
    connect(recent, &QMenu::aboutToShow, this,
            [this, recent, &orientation] { fillRecentFolders(recent, orientation); });
    file->addAction(save);
    // Commands that belong with opening are later inserted above this item.
    afterOpen_ = save;

    // Says first what it would undo of the file's changes.
    SaveMerge& merge = commands.merge;
    QAction* saveOver =
        file->addAction(Text::tr("Сохранить &поверх"), this, [&merge] { merge.saveOver(); });
    saveOver->setEnabled(false);  // until a save finds the file changed
    // The signal's flag goes straight to setEnabled, so the session can withdraw the offer as well
    // as make it.
    connect(&session, &TableSession::saveOverOffered, saveOver, &QAction::setEnabled);
    file->addAction(merge.mergeAction());
    QAction* reread =
        file->addAction(Text::tr("П&еречитать"), this, [&session] { session.reread(); });
    reread->setShortcut(QKeySequence(Qt::Key_F5));
    QMenu* unsaved = file->addMenu(Text::tr("&Восстановить несохранённое"));
    RecoveryKeeping& keeping = commands.keeping;
    fillUnsaved(unsaved, keeping);
    connect(unsaved, &QMenu::aboutToShow, this,
            [this, unsaved, &keeping] { fillUnsaved(unsaved, keeping); });
    // Remembered so that later groups of commands land above the exit item.
    beforeExit_ = file->addSeparator();
    // Closes the window instead of quitting the application, so the window's own close handling
    // runs and may refuse.
    QAction* quit = file->addAction(Text::tr("В&ыход"), &window_, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MainMenu::fillEdit(const Commands& commands) {
    QMenu* edit = menus_.edit;
    // Qt keeps these two actions enabled only while there is a step to undo or redo, and adds the
    // step's name to the text.
    QAction* undo = commands.undo.createUndoAction(&window_, Text::tr("&Отменить"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = commands.undo.createRedoAction(&window_, Text::tr("&Повторить"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addActions({undo, redo});
    edit->addSeparator();
    // These are the row commands' own actions, not copies: enabling or disabling them there shows
    // here.
    const RowCommands::Actions& rows = commands.rows.actions();
    edit->addActions({rows.cut, rows.copy, rows.paste, rows.clear});
    edit->addSeparator();
    edit->addActions({rows.add, rows.insert, rows.deleteRows});
    edit->addSeparator();
    GridFinder& finder = commands.finder;
    // The finder is captured by reference; next(true) goes forward and next(false) back.
    QAction* find = edit->addAction(Text::tr("&Найти…"), this, [&finder] { finder.open(); });
    find->setShortcut(QKeySequence::Find);
    QAction* next =
        edit->addAction(Text::tr("Найти &далее"), this, [&finder] { finder.next(true); });
    next->setShortcut(QKeySequence(Qt::Key_F3));
    QAction* previous =
        edit->addAction(Text::tr("Найти &ранее"), this, [&finder] { finder.next(false); });
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
}

void MainMenu::fillTables(TableSession& session) {
    QMenu* tables = menus_.tables;
    // An action group is exclusive by default, so checking one table unchecks the one before.
    auto* group = new QActionGroup(tables);
    for (int k = 0; k < kTableCount; ++k) {
        // The digit is both the menu's mnemonic and the Ctrl shortcut.
        const QString text = QString("&%1 %2").arg(k + 1).arg(itemText(tableChoice(k)));
        QAction* table = tables->addAction(text, this, [&session, k] { session.choose(k); });
        table->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + k)));
        table->setCheckable(true);
        group->addAction(table);
        // Added in table order, so the index in the list is the table's number.
        tableActions_.push_back(table);
    }
}

void MainMenu::fillHelp() {
    menus_.help->addAction(Text::tr("&О программе"), this, [this] {
        // The text is rich text, so the name and version are escaped lest a "<" or "&" in them be
        // read as markup.
        QMessageBox::about(
            &window_, Text::tr("О программе"),
            Text::tr("<p><b>%1</b>, версия %2</p><p>Учет транспортных средств и их "
                     "владельцев: шесть таблиц в текстовых файлах одной папки, их "
                     "просмотр, правка и сохранение с проверкой ссылок между ними.</p>")
                .arg(QCoreApplication::applicationName().toHtmlEscaped(),
                     QCoreApplication::applicationVersion().toHtmlEscaped()));
    });
}

// The separator goes in first and the actions after it, both before the remembered one, so each
// group stands between separators, below the groups added earlier.
void MainMenu::addFileCommands(const QList<QAction*>& actions) {
    menus_.file->insertSeparator(beforeExit_);
    menus_.file->insertActions(beforeExit_, actions);
}

// Inserted just above the save item, so several such commands keep the order of the calls.
void MainMenu::addOpenCommand(QAction* action) { menus_.file->insertAction(afterOpen_, action); }

void MainMenu::addEditCommands(const QList<QAction*>& actions) {
    menus_.edit->addSeparator();
    menus_.edit->addActions(actions);
}

// Moves the mark when the table changes by other means than this menu. setChecked does not trigger
// the action, so the session is not asked to choose again. A number out of range, such as -1,
// leaves the mark where it was.
void MainMenu::tableEntered(int k) {
    if (k >= 0 && k < tableActions_.size()) tableActions_[k]->setChecked(true);
}

// Clearing deletes the items made last time, as the menu owns them. Each handler holds its own
// copy of the folder, since the list is gone when the item is clicked.
void MainMenu::fillRecentFolders(QMenu* menu, const Orientation& orientation) {
    menu->clear();
    const QStringList folders = orientation.recentFolders();
    for (int i = 0; i < folders.size(); ++i) {
        const QString folder = folders[i];
        menu->addAction(QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(folder)), this,
                        [this, folder] { emit folderChosen(folder); });
    }
    // A disabled line shows that the list is empty.
    if (folders.isEmpty()) menu->addAction(Text::tr("(нет)"))->setEnabled(false);
}

// Rebuilt from what keeping reports at the moment. The handler takes the table's number by value,
// because the entry it came from lasts only for the loop.
void MainMenu::fillUnsaved(QMenu* menu, RecoveryKeeping& keeping) {
    menu->clear();
    for (const RecoveryKeeping::Kept& kept : keeping.kept()) {
        const int k = kept.table;
        menu->addAction(QString::fromUtf8("%1 (%2)").arg(itemText(tableChoice(k)),
                                                         kept.when.toString("dd.MM.yyyy HH:mm")),
                        this, [&keeping, k] { keeping.restoreUnsaved(k); });
    }
    // The menu was cleared above, so it is empty here exactly when nothing is kept.
    if (menu->isEmpty()) menu->addAction(Text::tr("(нет)"))->setEnabled(false);
}
