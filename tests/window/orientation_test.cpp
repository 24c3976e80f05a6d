// Where the user is: the status line, the title, the folder, and what is kept between runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "FormFixture.h"

namespace {

class OrientationTest : public FormTest {
  protected:
    QString statusPart() {
        const auto labels = form->statusBar()->findChildren<QLabel*>();
        return labels.isEmpty() ? QString() : labels.front()->text();
    }
};

}  // namespace

TEST_F(OrientationTest, TheStatusLineAndTitleNameTableRowsAndFolder) {
    openShown();
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    EXPECT_TRUE(statusPart().contains("Транспортные средства")) << statusPart().toStdString();
    EXPECT_TRUE(statusPart().contains("строк: 8"));
    EXPECT_TRUE(statusPart().contains(folder));
    EXPECT_TRUE(form->windowTitle().contains(folder));
    EXPECT_TRUE(form->windowTitle().endsWith("[*]"));
    // The temporary area says what the load did.
    EXPECT_EQ(form->statusBar()->currentMessage(),
              "«Транспортные средства»: прочитано записей: 7.");

    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(statusPart().contains("строк: 9"));
    choose(0);
    EXPECT_TRUE(statusPart().contains("Категории"));
    EXPECT_TRUE(statusPart().contains("строк: 5"));
}

TEST_F(OrientationTest, GeometryTableAndColumnWidthsAreRememberedForTheNextRun) {
    openShown();
    choose(3);  // inspections
    form->pTable->grid().setColWidths(1, 222);
    choose(1);  // fuels
    form->pTable->grid().setColWidths(0, 77);
    form->resize(900, 640);
    form->close();

    openForm();
    EXPECT_EQ(form->cmbSelect->ItemIndex(), 1);
    EXPECT_EQ(form->pTable->grid().ColWidths(0), 77);
    EXPECT_EQ(form->pHead->grid().ColWidths(0), 77);
    EXPECT_EQ(form->size(), QSize(900, 640));
    choose(3);
    EXPECT_EQ(form->pTable->grid().ColWidths(1), 222);
    EXPECT_EQ(form->pTable->grid().ColWidths(0), 150);
}

TEST_F(OrientationTest, AnotherFolderIsLoadedFromAndListedAmongTheRecentOnes) {
    openShown();
    const QString first = QDir::currentPath();
    const std::filesystem::path other = dir_ / "other";
    std::filesystem::create_directory(other);
    writeText((other / "categories.txt").string(), "Z\n<br/>\nДругая папка\n<br/>\n");
    choose(0);
    form->openFolder(QString::fromStdString(other.string()));
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(other.string()));
    ASSERT_EQ(form->pTable->grid().RowCount(), 2);
    EXPECT_EQ(shown(form->pTable, 1, 0), "Другая папка");
    EXPECT_TRUE(form->windowTitle().contains(QString::fromStdString(other.string())));

    form->openFolder(first);
    EXPECT_EQ(form->pTable->grid().RowCount(), 5);
    EXPECT_EQ(WindowSettings().recentFolders(),
              (QStringList{first, QString::fromStdString(other.string())}));
    form->openFolder(QString::fromStdString((dir_ / "missing").string()));  // changes nothing
    EXPECT_EQ(QDir::currentPath(), first);

    QMenu* file = form->menuBar()->actions().front()->menu();
    QMenu* recent = nullptr;
    for (QAction* action : file->actions()) {
        if (action->menu() && action->text().contains("Последние")) recent = action->menu();
    }
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 2);
    recent->actions()[1]->trigger();
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(other.string()));
}
