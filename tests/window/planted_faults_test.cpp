// Window behaviours that a single changed line would break unseen by the other tests: each
// test here was seen to fail against such a change. A save by Ctrl+S keeps the version it
// replaces, a save kept out by another's lock says so, a valid 0 and an empty flag are no
// warning, a key typed with a leading zero is counted by the records naming it, and undoing
// past a save then editing again is unsaved.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "app/window/parts/StatusLine.h"
#include "storage/Backup.h"
#include "storage/FolderLock.h"

namespace {

constexpr int kCategories = 0;
constexpr int kFuels = 1;
constexpr int kInspections = 3;
constexpr int kOwners = 4;

class PlantedFaultsTest : public FormTest {
  protected:
    QString status() const { return form->statusBar()->findChild<StatusLine*>()->message(); }
    QString cell(int col, int row) const { return shown(form->pTable, col, row); }
    static void settle() { QCoreApplication::processEvents(); }
    static void saveByKeys() { press(Qt::Key_S, Qt::ControlModifier); }
    // The backups of file, oldest first (their names sort by time).
    static std::vector<std::string> backupsOf(const std::string& file) {
        std::vector<std::string> names;
        if (!std::filesystem::is_directory(kBackupFolder)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(kBackupFolder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(file + ".2", 0) == 0)
                names.push_back(std::string(kBackupFolder) + "/" + name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(PlantedFaultsTest, CtrlSKeepsTheVersionItReplacesAsABackup) {
    openShown();
    choose(kCategories);
    const std::string loaded = readFile("categories.txt");
    ASSERT_TRUE(type(1, 0, "Мотоциклы"));
    saveByKeys();
    ASSERT_TRUE(status().startsWith("Сохранено")) << status().toStdString();
    const std::string first = readFile("categories.txt");
    ASSERT_NE(first, loaded);
    ASSERT_EQ(backupsOf("categories.txt").size(), 1u);
    EXPECT_EQ(readFile(backupsOf("categories.txt").back()), loaded);

    ASSERT_TRUE(type(1, 1, "Грузовики"));
    saveByKeys();
    ASSERT_EQ(backupsOf("categories.txt").size(), 2u);
    EXPECT_EQ(readFile(backupsOf("categories.txt").back()), first);
}

TEST_F(PlantedFaultsTest, SaveKeptOutByAnotherSavesLockSaysSoAndKeepsTheEdits) {
    openShown();
    choose(kCategories);
    const std::string before = readFile("categories.txt");
    ASSERT_TRUE(type(1, 0, "Мотоциклы"));
    {
        // Another save of the folder (a lock of another open file) for longer than a save waits.
        const FolderLock other(".", std::chrono::milliseconds(0));
        ASSERT_TRUE(other.held());
        saveByKeys();
        EXPECT_EQ(status().toStdString(),
                  "Не сохранено: папку сейчас сохраняет другая программа. Попробуйте ещё раз.");
        EXPECT_EQ(readFile("categories.txt"), before);
        EXPECT_TRUE(form->session().modified());
        EXPECT_TRUE(form->isWindowModified());
    }
    saveByKeys();
    EXPECT_TRUE(status().startsWith("Сохранено")) << status().toStdString();
    EXPECT_FALSE(form->session().modified());
}

TEST_F(PlantedFaultsTest, ValidZeroAndEmptyFlagAreNoWarning) {
    struct Case {
        int table;
        int col;
        int row;
        const char* text;
        bool warned;
    };
    const Case cases[] = {
        {kFuels, 1, 0, "0", false},   // a number the cell rule reads
        {kFuels, 1, 0, "", false},    // an empty number is saved as 0, as it shows
        {kOwners, 4, 0, "0", false},  // a flag unticked
        {kOwners, 4, 0, "", false},   // an empty flag shows as unticked, as it is saved
        {kInspections, 2, 1, "0", false},
        {kInspections, 2, 1, "", false},
        {kInspections, 2, 1, "1", false},
        {kOwners, 4, 0, "2", true},  // the same cells do warn of what is no flag
        {kFuels, 1, 0, "ноль", true},
    };
    openShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.table) + " \"" + c.text + "\"");
        form->session().choose(c.table);
        ASSERT_TRUE(type(c.col, c.row, QString::fromUtf8(c.text)));
        settle();
        const QModelIndex typed = form->pTable->model()->index(c.row, c.col);
        const QString warning = typed.data(Qt::ToolTipRole).toString();
        EXPECT_EQ(warning.startsWith(QString::fromUtf8("Внимание")), c.warned)
            << warning.toStdString();
        if (!c.warned) {
            EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
            EXPECT_FALSE(typed.data(Qt::BackgroundRole).isValid()) << "tinted";
        }
    }
}

TEST_F(PlantedFaultsTest, OwnerKeyTypedWithALeadingZeroIsCountedByTheVehiclesThatNameIt) {
    openShown();
    form->session().choose(kOwners);
    settle();
    ASSERT_EQ(cell(0, 2), "3");  // two vehicles name owner 3
    for (const char* typed : {"03", " 3", "003"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(type(0, 2, QString::fromUtf8(typed)));
        settle();
        form->pTable->setCurrentIndex(form->pTable->model()->index(2, 0));
        const std::shared_ptr<QString> asked = answerQuestion(kKeyYes);
        press(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_TRUE(asked->contains(QString::fromUtf8("«Транспортные средства» — 2")))
            << asked->toStdString();
        EXPECT_TRUE(status().contains(QString::fromUtf8("«Транспортные средства» — 2")))
            << status().toStdString();
        press(Qt::Key_Z, Qt::ControlModifier);  // the row back
        press(Qt::Key_Z, Qt::ControlModifier);  // and its key as loaded
        ASSERT_EQ(cell(0, 2), "3");
    }
}

TEST_F(PlantedFaultsTest, EditAfterUndoingPastASaveIsUnsaved) {
    openShown();
    choose(kCategories);
    ASSERT_TRUE(type(1, 0, "Мотоциклы"));
    saveByKeys();
    ASSERT_FALSE(form->session().modified());
    press(Qt::Key_Z, Qt::ControlModifier);  // past the save
    ASSERT_TRUE(form->session().modified());
    // A new step where the saved one was: the undo stack's index is the saved one again, but
    // the grid is not what was saved.
    ASSERT_TRUE(type(1, 1, "Грузовики"));
    settle();
    EXPECT_TRUE(form->session().modified());
    EXPECT_TRUE(form->isWindowModified());
    // And again, with the step the save knew long gone.
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(type(1, 2, "Автобусы"));
    settle();
    EXPECT_TRUE(form->session().modified());
    EXPECT_TRUE(form->isWindowModified());
    // Undone back to what was loaded and redone to the new edit, never to the saved grid.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(form->session().modified());
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(form->session().modified());
}
