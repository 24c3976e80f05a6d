// The main form's menu bar: every command of the window in one place, each with its key.
#include <QActionGroup>
#include <QMenuBar>
#include <QMessageBox>

#include "app/TableChoices.h"
#include "app/window/Unit1.h"

void TForm1::makeMenus() {
    QMenuBar* bar = menuBar();
    menus_.file = bar->addMenu(QString::fromUtf8("&Файл"));
    menus_.edit = bar->addMenu(QString::fromUtf8("&Правка"));
    menus_.tables = bar->addMenu(QString::fromUtf8("&Таблица"));
    menus_.help = bar->addMenu(QString::fromUtf8("&Справка"));
}

void TForm1::setUpMenu() {
    QMenu* file = menus_.file;
    QAction* open =
        file->addAction(QString::fromUtf8("&Открыть папку…"), this, [this] { chooseFolder(); });
    open->setShortcut(QKeySequence::Open);
    QMenu* recent = file->addMenu(QString::fromUtf8("&Последние папки"));
    fillRecentFolders(recent);
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentFolders(recent); });
    file->addAction(commands_.save);
    makeKeepingMenu();
    file->addSeparator();
    QAction* quit = file->addAction(QString::fromUtf8("В&ыход"), this, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menus_.edit;
    QAction* undo = undoStack->createUndoAction(this, QString::fromUtf8("&Отменить"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = undoStack->createRedoAction(this, QString::fromUtf8("&Повторить"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addActions({undo, redo});
    edit->addSeparator();
    edit->addActions({commands_.cut, commands_.copy, commands_.paste, commands_.clear});
    edit->addSeparator();
    edit->addActions({commands_.add, commands_.insert, commands_.deleteRows});
    edit->addSeparator();
    QAction* find = edit->addAction(QString::fromUtf8("&Найти…"), this, [this] { openFind(); });
    find->setShortcut(QKeySequence::Find);
    QAction* next =
        edit->addAction(QString::fromUtf8("Найти &далее"), this, [this] { findNext(true); });
    next->setShortcut(QKeySequence(Qt::Key_F3));
    QAction* previous =
        edit->addAction(QString::fromUtf8("Найти &ранее"), this, [this] { findNext(false); });
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));

    QMenu* tables = menus_.tables;
    auto* group = new QActionGroup(tables);
    for (int k = 0; k < kTableCount; ++k) {
        // The digit is both the menu's mnemonic and the Ctrl shortcut.
        const QString text = QString("&%1 %2").arg(k + 1).arg(cmbSelect->itemText(k));
        QAction* table = tables->addAction(text, this, [this, k] { chooseTable(k); });
        table->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + k)));
        table->setCheckable(true);
        group->addAction(table);
        tableActions_.push_back(table);
    }

    menus_.help->addAction(QString::fromUtf8("&О программе"), this, [this] {
        QMessageBox::about(
            this, QString::fromUtf8("О программе"),
            QString::fromUtf8("<p><b>%1</b>, версия %2</p><p>Учет транспортных средств и их "
                              "владельцев: шесть таблиц в текстовых файлах одной папки, их "
                              "просмотр, правка и сохранение с проверкой ссылок между ними.</p>")
                .arg(QCoreApplication::applicationName().toHtmlEscaped(),
                     QCoreApplication::applicationVersion().toHtmlEscaped()));
    });
}

void TForm1::chooseTable(int k) {
    pTable->commitEdit();
    cmbSelect->setItemIndex(k);
    if (cmbSelect->OnChange) cmbSelect->OnChange(cmbSelect);
}
