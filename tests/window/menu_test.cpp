// The menu bar: every command there, with its key; the table menu works as the selector.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>

#include "FormFixture.h"

namespace {

class MenuTest : public FormTest {
  protected:
    // Looks a menu up by its title as written, ampersand included, and gives null when there is
    // none, so callers assert the result before using it.
    QMenu* menu(const char* title) {
        for (QAction* action : form->menuBar()->actions()) {
            if (action->text() == QString::fromUtf8(title)) return action->menu();
        }
        return nullptr;
    }
    // Searches the given menu alone, so a command that sits in another menu counts as absent. The
    // menu itself must not be null.
    QAction* item(QMenu* in, const char* text) {
        for (QAction* action : in->actions()) {
            if (action->text() == QString::fromUtf8(text)) return action;
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(MenuTest, TheTableMenuHoldsTheSixTablesWithCtrlDigitsAndActsAsTheSelector) {
    openShown();
    QMenu* tables = menu("&Таблица");
    ASSERT_NE(tables, nullptr);
    const QList<QAction*> items = tables->actions();
    ASSERT_EQ(items.size(), 6);
    for (int k = 0; k < 6; ++k) {
        // An item's text has three characters in front of the table's name, which the selector
        // does not have; mid(3) drops them before the two are compared.
        EXPECT_EQ(items[k]->text().mid(3), form->cmbSelect->itemText(k));
        EXPECT_EQ(items[k]->shortcut(), QKeySequence(QString("Ctrl+%1").arg(k + 1)));
    }
    EXPECT_TRUE(items[5]->isChecked());  // the window opens on the vehicles

    // The digits count from one and the selector from zero, so Ctrl+3 chooses index 2. The
    // header's column count and first title show that the table itself changed, not just the
    // selection.
    press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(form->cmbSelect->ItemIndex(), 2);
    EXPECT_EQ(form->pHead->grid().ColCount(), 5);
    EXPECT_EQ(shown(form->pHead, 0, 0), "Модель");
    EXPECT_TRUE(items[2]->isChecked());

    // A choice in the selector shows in the menu.
    choose(0);
    EXPECT_TRUE(items[0]->isChecked());
}

TEST_F(MenuTest, EveryCommandIsInTheMenuWithItsKey) {
    openShown();
    QMenu* file = menu("&Файл");
    QMenu* edit = menu("&Правка");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(menu("&Справка"), nullptr);
    const struct {
        QMenu* in;
        const char* text;
        QKeySequence key;
    } commands[] = {
        {file, "&Сохранить", QKeySequence::Save},
        {file, "В&ыход", QKeySequence("Ctrl+Q")},
        {edit, "&Отменить", QKeySequence("Ctrl+Z")},
        {edit, "&Повторить", QKeySequence("Ctrl+Shift+Z")},
        {edit, "&Вырезать", QKeySequence::Cut},
        {edit, "&Копировать", QKeySequence::Copy},
        {edit, "Вст&авить", QKeySequence::Paste},
        {edit, "О&чистить ячейки", QKeySequence("Del")},
        {edit, "&Удалить строки", QKeySequence("Ctrl+Del")},
        {edit, "&Добавить объект", QKeySequence("Ctrl+N")},
        {edit, "Вставить с&троку", QKeySequence("Ins")},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.text);
        QAction* action = item(command.in, command.text);
        ASSERT_NE(action, nullptr);
        // The shortcut method returns the first key of an action. A second one, such as Ctrl+Y for
        // redo, has to be looked for in the shortcuts list, as is done after the loop.
        EXPECT_EQ(action->shortcut(), command.key);
    }
    EXPECT_TRUE(item(edit, "&Повторить")->shortcuts().contains(QKeySequence("Ctrl+Y")));
    // The undo commands are the form's stack's.
    form->undoStack->setClean();
    // Marking the stack clean drops no step from it; undo is off because nothing has been changed
    // since the window opened.
    EXPECT_FALSE(item(edit, "&Отменить")->isEnabled());
}

TEST_F(MenuTest, CutTakesTheCellsToTheClipboardAndEmptiesThem) {
    openShown();
    form->pTable->setCurrentIndex(form->pTable->model()->index(0, 0));
    press(Qt::Key_X, Qt::ControlModifier);
    // The copied text ends its row with a line break, even when the row is a single cell.
    EXPECT_EQ(QApplication::clipboard()->text(), "А123ВС 77\n");
    EXPECT_EQ(shown(form->pTable, 0, 0), "");
}
