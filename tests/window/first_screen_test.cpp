#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMetaObject>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>
#include <functional>
#include <string>

#include "FormFixture.h"
#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/parts/StatusLine.h"
#include "storage/EditJournal.h"
#include "storage/RecordStream.h"
#include "storage/RecoveryFile.h"
#include "storage/SplitReadingTesting.h"
#include "tables/categories.h"

namespace {

constexpr int kCategoriesItem = 0;
constexpr int kManyCategories = 100000;

// A table is loaded while its first rows are shown: what a test does meanwhile runs inside
// the load, from the events the load handles as soon as its first rows are in (a load of
// kManyCategories records reports them long before its end), and it runs exactly once.
class FirstScreenTest : public FormTest {
  protected:
    // Runs during, once the next load has shown its first rows; true once it has run.
    std::shared_ptr<bool> during(std::function<void()> work) {
        auto ran = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            form.get(),
            [this, ran, work = std::move(work)] {
                *ran = true;
                ASSERT_TRUE(form->session().loading());
                work();
            },
            Qt::QueuedConnection);
        return ran;
    }

    // The samples, with categories of their own: kManyCategories of them, then the samples'.
    void openOnManyCategories() {
        copySamples();
        const std::string samples = readFile(CategoryTable::kFile);
        writeManyCategories(kManyCategories);
        writeFile(CategoryTable::kFile, readFile(CategoryTable::kFile) + samples);
        openForm();
        showActive();
    }

    int shownRows() const { return form->pTable->model()->rowCount(); }
    QString message() const { return form->statusBar()->findChild<StatusLine*>()->message(); }
};

TEST_F(FirstScreenTest, FirstRowsArePaintedAndScrollBeforeTheLoadEnds) {
    openOnManyCategories();
    const int total = [&] {
        TStringGrid grid;
        tableChoice(kCategoriesItem).load(grid);
        return grid.RowCount();
    }();
    const auto ran = during([&] {
        // Some rows, not all: the titles and the first rows are there to see.
        EXPECT_GT(shownRows(), 1);
        EXPECT_LT(shownRows(), total);
        EXPECT_FALSE(shown(form->pHead, 0, 0).isEmpty());
        EXPECT_EQ(shown(form->pTable, 0, 0), "P0");
        EXPECT_TRUE(form->pTable->viewport()->isVisible());
        EXPECT_TRUE(message().contains(itemText(tableChoice(kCategoriesItem))));
        // The keys move about the rows there are, and the view scrolls with them; they come
        // as the window system gives them, to the window first.
        form->pTable->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_PageDown);
        QTest::keyClick(form->windowHandle(), Qt::Key_PageDown);
        const int row = form->pTable->currentIndex().row();
        EXPECT_GT(row, 1);
        EXPECT_LT(row, shownRows());
        EXPECT_GT(form->pTable->verticalScrollBar()->value(), 0);
        const QModelIndex cell = form->pTable->currentIndex();
        EXPECT_TRUE(form->pTable->viewport()->rect().intersects(form->pTable->visualRect(cell)));
        QTest::keyClick(form->pTable, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(form->pTable->currentIndex().row(), shownRows() - 1);
    });
    choose(kCategoriesItem);
    EXPECT_TRUE(*ran);
    EXPECT_FALSE(form->session().loading());
    // Whole and clean once it is over: the rows that came meanwhile are no edits.
    EXPECT_EQ(shownRows(), total);
    EXPECT_EQ(shown(form->pTable, 0, kManyCategories - 1),
              "P" + QString::number(kManyCategories - 1));
    EXPECT_FALSE(form->session().modified());
    EXPECT_FALSE(form->isWindowModified());
    EXPECT_TRUE(form->pTable->gridModel().isEditable());
}

TEST_F(FirstScreenTest, AnotherChoiceDuringTheLoadStopsItAndShowsThatTableWhole) {
    openOnManyCategories();
    const int before = form->session().shown();
    const int undoSteps = form->undoStack->index();
    const std::string categories = readFile(CategoryTable::kFile);
    const auto ran = during([&] {
        // Down in the selector: the table after the categories, as the clerk picks it.
        form->cmbSelect->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(form->cmbSelect->currentIndex(), kCategoriesItem + 1);
        // Still the categories' load, which stops at its next report.
        EXPECT_TRUE(form->session().loading());
    });
    choose(kCategoriesItem);
    ASSERT_TRUE(*ran);
    const int next = kCategoriesItem + 1;
    EXPECT_EQ(form->session().shown(), next);
    EXPECT_EQ(form->cmbSelect->currentIndex(), next);
    TStringGrid expected;
    tableChoice(next).load(expected);
    ASSERT_EQ(form->pTable->grid().RowCount(), expected.RowCount());
    for (int row = 0; row < expected.RowCount(); ++row) {
        EXPECT_EQ(shown(form->pTable, 0, row), toQString(expected.Cells(0, row)));
    }
    EXPECT_EQ(form->pTable->model()->rowCount(), expected.RowCount());
    EXPECT_FALSE(form->session().modified());
    EXPECT_TRUE(form->session().identity().sameAs(identityOf(tableChoice(next).table->file)));
    // One step from where the clerk was: the half-read categories are none.
    EXPECT_EQ(form->undoStack->index(), undoSteps + 1);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->session().shown(), before);
    EXPECT_EQ(readFile(CategoryTable::kFile), categories);
}

TEST_F(FirstScreenTest, SaveEditAndFindDuringTheLoadAreRefusedAndWriteNothing) {
    openOnManyCategories();
    const std::string categories = readFile(CategoryTable::kFile);
    const auto ran = during([&] {
        form->pTable->setFocus();
        form->pTable->setCurrentIndex(form->pTable->model()->index(1, 0));
        // Typing over a cell, Delete, F2: the grid is read-only until the load is over.
        QTest::keyClicks(form->pTable, "X");
        QTest::keyClick(form->pTable, Qt::Key_Delete);
        QTest::keyClick(form->pTable, Qt::Key_F2);
        EXPECT_EQ(QApplication::focusWidget(), form->pTable);  // no editor took it
        EXPECT_FALSE(form->pTable->isPersistentEditorOpen(form->pTable->currentIndex()));
        EXPECT_EQ(shown(form->pTable, 0, 1), "P1");
        // Ctrl+S, the Save button, the find bar, undo: none of them goes on a half table.
        QTest::keyClick(form->pTable, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(form->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QTest::mouseClick(form->pBtnSave, Qt::LeftButton);
        QTest::keyClick(form->pTable, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(form->pTable, Qt::Key_Z, Qt::ControlModifier);
        const QList<QLineEdit*> edits = form->findChildren<QLineEdit*>();
        EXPECT_TRUE(std::none_of(edits.begin(), edits.end(),
                                 [](const QLineEdit* edit) { return edit->isVisible(); }));
        EXPECT_TRUE(message().contains("целиком"));
        // Asked for in code, too, the save says why it does not write.
        form->session().save();
        EXPECT_TRUE(message().contains("ещё загружается"));
        EXPECT_EQ(readFile(CategoryTable::kFile), categories);
    });
    choose(kCategoriesItem);
    ASSERT_TRUE(*ran);
    QCoreApplication::processEvents();
    EXPECT_EQ(readFile(CategoryTable::kFile), categories);
    EXPECT_FALSE(exists(recoveryPathOf(CategoryTable::kFile)));
    EXPECT_FALSE(exists(journalPathOf(CategoryTable::kFile)));
    EXPECT_FALSE(form->session().modified());
    EXPECT_EQ(shown(form->pTable, 0, 1), "P1");
    // Whole now: the same keys work again.
    form->pTable->setFocus();
    form->pTable->setCurrentIndex(form->pTable->model()->index(1, 1));
    press(Qt::Key_F2);
    ASSERT_NE(QApplication::focusWidget(), form->pTable);
    QTest::keyClicks(QApplication::focusWidget(), "7");
    press(Qt::Key_Return);
    EXPECT_TRUE(form->session().modified());
}

TEST_F(FirstScreenTest, CloseDuringTheLoadClosesOnceTheTableIsWhole) {
    openOnManyCategories();
    const std::string categories = readFile(CategoryTable::kFile);
    const auto ran = during([&] {
        form->close();
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(message().contains("закроется"));
    });
    choose(kCategoriesItem);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(form->pTable->grid().RowCount(), kManyCategories + 5);
    QTRY_VERIFY(!form->isVisible());
    EXPECT_EQ(readFile(CategoryTable::kFile), categories);
    EXPECT_FALSE(exists(recoveryPathOf(CategoryTable::kFile)));
    EXPECT_FALSE(exists(journalPathOf(CategoryTable::kFile)));
}

namespace {

// Twenty thousand vehicles, Т10000 to Т29999, each naming a sample's inspection, model and owner.
std::string manyVehicles() {
    std::string records;
    for (int i = 0; i < 20000; ++i) {
        records +=
            "Т" + std::to_string(10000 + i) + "\n<br/>\n100231\n<br/>\nВеста\n<br/>\n1\n<br/>\n";
    }
    return records;
}

}  // namespace

TEST_F(FirstScreenTest, WindowOpensWithTheFirstRowsOfItsTable) {
    copySamples();
    writeText("transports.txt", manyVehicles().c_str());
    form = std::make_unique<TForm1>(nullptr);
    bool ran = false;
    QMetaObject::invokeMethod(
        form.get(),
        [&] {
            ran = true;
            EXPECT_TRUE(form->session().loading());
            // Shown with its titles and first rows, not after the whole table.
            EXPECT_TRUE(form->isVisible());
            EXPECT_GT(shownRows(), 1);
            EXPECT_LT(shownRows(), 20001);
            EXPECT_EQ(shown(form->pTable, 0, 0), "Т10000");
        },
        Qt::QueuedConnection);
    form->DoCreate();
    EXPECT_TRUE(ran);
    EXPECT_EQ(shownRows(), 20001);
    EXPECT_EQ(shown(form->pTable, 0, 19999), "Т29999");
    EXPECT_FALSE(form->session().modified());
}

TEST_F(FirstScreenTest, WhileTheTablesItRefersToAreReadTheStatusLineNamesThem) {
    copySamples();
    // Split as a large file is, on any machine: its first rows are shown from its head, then
    // the files of the models, inspections and owners are read before the rest of it.
    const SmallChunks split(1 << 16);
    writeText("transports.txt", manyVehicles().c_str());
    form = std::make_unique<TForm1>(nullptr);
    QString during;
    QMetaObject::invokeMethod(
        form.get(), [&] { during = message(); }, Qt::QueuedConnection);
    form->DoCreate();
    // Not a percentage that stands still: what the load waits for.
    EXPECT_TRUE(during.contains("читаются таблицы")) << during.toStdString();
    for (const TableChoice::Reference& reference : tableChoice(kVehiclesItem).references) {
        for (int k = 0; k < kTableCount; ++k) {
            if (tableChoice(k).table != reference.table) continue;
            EXPECT_TRUE(during.contains("«" + itemText(tableChoice(k)) + "»"))
                << during.toStdString();
        }
    }
    EXPECT_FALSE(during.contains("%")) << during.toStdString();
    EXPECT_EQ(shownRows(), 20001);
    EXPECT_FALSE(message().contains("читаются")) << message().toStdString();
}

}  // namespace
