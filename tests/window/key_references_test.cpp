// Records that other tables' saved records name are not deleted or renamed unasked: deleting
// them asks, and a changed key offers to change the references with it, in the same save.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "app/window/parts/StatusLine.h"
#include "storage/FailureInjection.h"

namespace {

constexpr int kCategories = 0;
constexpr int kModels = 2;
constexpr int kOwners = 4;
constexpr int kVehicles = 5;

// A replacement of readable text in a file's bytes.
struct Replacement {
    // Looked up as Windows-1251 bytes, and the first place found is replaced. A number alone would
    // match too early, so a case includes the lines around it, such as the model's name before the
    // owner's number.
    const char* from;
    const char* to;
};

class KeyReferencesTest : public FormTest {
  protected:
    void TearDown() override {
        failure_injection::clear();
        FormTest::TearDown();
    }
    QString status() const { return form->statusBar()->findChild<StatusLine*>()->message(); }
    // Gives a model index, to be made current or selected, and turns the column-first order of
    // these tests into the row-first order of index(). The text of a cell is read with
    // FormTest::shown() instead.
    QModelIndex cell(int col, int row) const { return form->pTable->model()->index(row, col); }
    // Counts the empty input row at the bottom as well, so a table of four records gives 5. The
    // tests compare counts before and after, which leaves that row out of the matter.
    int rows() const { return form->pTable->grid().RowCount(); }
    void settle() { QCoreApplication::processEvents(); }
    // The focus is set last because the tests go on with key presses: F2, Delete and typed letters
    // have to reach the table, not the control that had the focus before.
    void showTable(int k) {
        form->session().choose(k);
        settle();
        form->pTable->setFocus();
    }

    // Edits a cell by the keyboard: F2, Backspace erase times at its end, then ascii typed and
    // Enter.
    void editCell(int col, int row, int erase, const char* ascii) {
        // End drops the selection that an opened editor may have, so that Backspace erases single
        // characters and typing adds to the text. With erase 1 and "2", the key "1" becomes "2";
        // with erase 0 and "0", "3" becomes "30".
        form->pTable->setCurrentIndex(cell(col, row));
        press(Qt::Key_F2);
        press(Qt::Key_End);
        for (int i = 0; i < erase; ++i) press(Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(ascii));
        press(Qt::Key_Return);
    }
    // Removal may ask a question while the key press is being handled. A test that expects one has
    // to call answerQuestion() first, and the same goes for saveByKeys().
    void deleteRowAt(int row) {
        form->pTable->setCurrentIndex(cell(0, row));
        press(Qt::Key_Delete, Qt::ControlModifier);
    }
    void saveByKeys() { press(Qt::Key_S, Qt::ControlModifier); }

    // A sample file's bytes with readable replacements made.
    static std::string sampleWith(const std::string& name,
                                  const std::vector<Replacement>& replacements) {
        // The replacements are made one after another on the same bytes, so a later one must not
        // match what an earlier one wrote. A text that is not found fails the test but does not
        // stop it.
        std::string bytes = readSample(name);
        for (const Replacement& r : replacements) {
            const std::string from = ansiText(r.from).str();
            const std::size_t at = bytes.find(from);
            EXPECT_NE(at, std::string::npos) << r.from;
            if (at != std::string::npos) bytes.replace(at, from.size(), ansiText(r.to).str());
        }
        return bytes;
    }
    // Reads from the samples' own folder, not the working copy the form writes to, so it still
    // gives the original bytes after a save.
    static std::string readSample(const std::string& name) {
        return readFile(std::string(REGISTRY_SAMPLES_DIR) + "/" + name);
    }
    // Whether backup/ holds a file with exactly these bytes.
    static bool backedUp(const std::string& bytes) {
        // The folder exists once a backup has been made, and directory_iterator throws on a
        // missing one. Files are recognised by their bytes, so the naming of backups does not
        // matter here.
        if (!std::filesystem::exists("backup")) return false;
        for (const auto& entry : std::filesystem::directory_iterator("backup")) {
            if (readFile(entry.path().string()) == bytes) return true;
        }
        return false;
    }
};

TEST_F(KeyReferencesTest, DeletingAnOwnerVehiclesNameAsksAndOnlyYesDeletesIt) {
    openShown();
    showTable(kOwners);
    const int before = rows();
    const QString question = QString::fromUtf8(
        "Удалить строк: 1? На «3» ссылаются записи: «Транспортные средства» — 2. После "
        "сохранения эти ссылки никуда не будут вести.");
    // «Нет», Enter (the default) and Escape each delete nothing.
    for (const int key : {kKeyNo, int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        SCOPED_TRACE(key);
        // The result is filled in when the question appears, so it is read after the deletion. It
        // is asked for anew in each round, as one answer serves one question.
        const auto asked = answerQuestion(key);
        deleteRowAt(2);
        EXPECT_EQ(*asked, question);
        ASSERT_EQ(rows(), before);
        EXPECT_EQ(FormTest::shown(form->pTable, 0, 2), "3");
        EXPECT_FALSE(form->session().modified());
    }
    const auto asked = answerQuestion(kKeyYes);
    deleteRowAt(2);
    EXPECT_EQ(*asked, question);
    ASSERT_EQ(rows(), before - 1);
    // With owner 3 gone the rows below move up by one, so row 2 now shows owner 4.
    EXPECT_EQ(FormTest::shown(form->pTable, 0, 2), "4");
}

TEST_F(KeyReferencesTest, DeletingSeveralRowsNamesEachKeyReferredToAndTheCounts) {
    openShown();
    showTable(kOwners);
    const int before = rows();
    QItemSelectionModel* selection = form->pTable->selectionModel();
    form->pTable->setCurrentIndex(cell(0, 2));
    // The selection spans two columns of rows 2 and 3, not whole rows; a row counts once however
    // many of its cells are selected. It is made after setCurrentIndex(), which would otherwise
    // replace it.
    selection->select(QItemSelection(cell(0, 2), cell(1, 3)), QItemSelectionModel::ClearAndSelect);
    const auto asked = answerQuestion(kKeyYes);
    // Through the menu, as the context menu and Ctrl+Delete do.
    QAction* item = nullptr;
    for (QAction* menu : form->menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == QString::fromUtf8("&Удалить строки")) item = action;
        }
    }
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The count is the sum over both keys: two vehicles name owner 3 and one names owner 4.
    EXPECT_EQ(asked->toStdString(),
              "Удалить строк: 2? На «3», «4» ссылаются записи: «Транспортные средства» — 3. "
              "После сохранения эти ссылки никуда не будут вести.");
    EXPECT_EQ(rows(), before - 2);
}

TEST_F(KeyReferencesTest, ARowNothingRefersToIsDeletedWithoutAQuestion) {
    openShown();
    showTable(kCategories);  // A, B, C, D, all named by models, and the input row
    // Row 4 is the input row, and typing into it makes a fifth record, "e" and "x". It is saved
    // first, so that the deletion meets a record that is in the file and still goes unasked
    // because nothing names it.
    form->pTable->setCurrentIndex(cell(0, 4));
    press(Qt::Key_E);
    press(Qt::Key_Tab);
    press(Qt::Key_X);
    press(Qt::Key_Return);
    saveByKeys();
    ASSERT_NE(readFile("categories.txt").find("e\n<br/>\nx\n"), std::string::npos);
    const int before = rows();
    // Were it asked, «Нет» would keep the row and the question would be seen.
    const auto asked = answerQuestion(kKeyNo);
    deleteRowAt(4);
    // An empty text means that no question came up, since the prepared answer would have recorded
    // it.
    EXPECT_EQ(*asked, QString());
    EXPECT_EQ(rows(), before - 1);
    EXPECT_EQ(FormTest::shown(form->pTable, 0, 4), "");
}

// Each case edits keys, agrees to carry them over and compares the whole of transports.txt with
// the sample, so a change anywhere else in the file fails too. The original bytes must also be
// found in the backup folder.
TEST_F(KeyReferencesTest, AChangedKeyCarriedOverRenamesItInEveryVehicleThatNamesIt) {
    // One use of editCell() on the key column. The swap needs two: after the first, both owners
    // are numbered 2 for a moment, which is allowed because the keys are judged at the save.
    struct Edit {
        int row;
        int erase;
        const char* typed;
    };
    struct Case {
        const char* what;
        int table;
        std::vector<Edit> edits;
        const char* question;
        std::vector<Replacement> vehicles;  // what transports.txt then holds
        const char* said;
    };
    const Case cases[] = {
        {"a model renamed",
         kModels,
         {{0, 0, " NG"}},
         "Изменить и ссылки на них? Изменены ключи, на которые ссылаются записи других таблиц: "
         "«Веста» → «Веста NG». Ссылаются: «Транспортные средства» — 1.",
         {{"\nВеста\n", "\nВеста NG\n"}},
         " В transports.txt изменены ссылки: 1."},
        {"an owner renumbered",
         kOwners,
         {{2, 0, "0"}},
         "Изменить и ссылки на них? Изменены ключи, на которые ссылаются записи других таблиц: "
         "«3» → «30». Ссылаются: «Транспортные средства» — 2.",
         {{"5490\n<br/>\n3\n", "5490\n<br/>\n30\n"},
          {"Газель Next\n<br/>\n3\n", "Газель Next\n<br/>\n30\n"}},
         " В transports.txt изменены ссылки: 2."},
        {"two owners' numbers swapped",
         kOwners,
         {{0, 1, "2"}, {1, 1, "1"}},
         "Изменить и ссылки на них? Изменены ключи, на которые ссылаются записи других таблиц: "
         "«1» → «2», «2» → «1». Ссылаются: «Транспортные средства» — 2.",
         {{"Веста\n<br/>\n1\n", "Веста\n<br/>\n2\n"}, {"Гранта\n<br/>\n2\n", "Гранта\n<br/>\n1\n"}},
         " В transports.txt изменены ссылки: 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The form goes first, so that it no longer uses the files being removed. The names are
        // collected before anything is deleted, since changing a folder while iterating over it
        // leaves open which entries are seen. Clearing the backups too keeps one case's from
        // passing for the next one's.
        form.reset();
        std::vector<std::filesystem::path> left;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            left.push_back(entry.path());
        }
        for (const auto& path : left) std::filesystem::remove_all(path);
        openShown();
        showTable(c.table);
        for (const Edit& edit : c.edits) editCell(0, edit.row, edit.erase, edit.typed);
        const auto asked = answerQuestion(kKeyCarry);
        saveByKeys();
        EXPECT_EQ(asked->toStdString(), c.question);
        EXPECT_TRUE(status().endsWith(QString::fromUtf8(c.said))) << status().toStdString();
        EXPECT_FALSE(form->session().modified());
        // For the swap this shows that both renamings are applied to the old references at once.
        // One after the other, 1 → 2 and then 2 → 1 would leave both vehicles with owner 1.
        EXPECT_EQ(readFile("transports.txt"), sampleWith("transports.txt", c.vehicles));
        EXPECT_TRUE(backedUp(readSample("transports.txt")));
    }
    // After the swap, the vehicles show the owners they name now.
    showTable(kVehicles);
    // This relies on the swap being the last case, as it looks at the files that case left behind:
    // the first vehicle named owner 1 and the second owner 2.
    EXPECT_EQ(FormTest::shown(form->pTable, 3, 0), "2");
    EXPECT_EQ(FormTest::shown(form->pTable, 3, 1), "1");
}

TEST_F(KeyReferencesTest, TheRenamedModelShowsInTheVehiclesItWasCarriedTo) {
    openShown();
    showTable(kModels);
    editCell(0, 0, 0, " NG");
    answerQuestion(kKeyCarry);
    saveByKeys();
    showTable(kVehicles);
    EXPECT_EQ(FormTest::shown(form->pTable, 2, 0), QString::fromUtf8("Веста NG"));
    // An empty mark means that the vehicle's row draws no complaint: the new name is found among
    // the models just saved. Had the carry missed it, the row would name a model that no longer
    // exists.
    EXPECT_TRUE(form->pTable->gridModel().markOf(0).text.isEmpty());
}

// The same edit is saved twice with different answers. Cancelling leaves the table modified, so
// the second save asks again; declining then writes models.txt alone.
TEST_F(KeyReferencesTest, DecliningTheCarrySavesOnlyTheTableAndCancellingSavesNothing) {
    openShown();
    showTable(kModels);
    editCell(0, 0, 0, " NG");
    const std::string models = readFile("models.txt");

    const auto cancelled = answerQuestion(Qt::Key_Escape);
    saveByKeys();
    EXPECT_FALSE(cancelled->isEmpty());
    EXPECT_EQ(status().toStdString(), "Сохранение отменено: ничего не записано.");
    EXPECT_EQ(readFile("models.txt"), models);
    EXPECT_TRUE(form->session().modified());

    const auto declined = answerQuestion(kKeyWithout);
    saveByKeys();
    EXPECT_FALSE(declined->isEmpty());
    EXPECT_EQ(readFile("models.txt"), sampleWith("models.txt", {{"Веста\n", "Веста NG\n"}}));
    EXPECT_EQ(readFile("transports.txt"), readSample("transports.txt"));
    // A backup of transports.txt would mean that the file had been replaced, even if by the same
    // bytes.
    EXPECT_FALSE(backedUp(readSample("transports.txt")));
    EXPECT_FALSE(status().contains("transports.txt")) << status().toStdString();
    EXPECT_FALSE(form->session().modified());
}

// Two vehicles name owner 3 and one names owner 4. Carrying 3 → 4 would make all three name 4, and
// nothing could tell them apart afterwards, so the question offers no carry for such a key.
TEST_F(KeyReferencesTest, AKeyRenamedOntoAnotherRowsKeyIsNotCarried) {
    openShown();
    showTable(kOwners);
    editCell(0, 2, 1, "4");  // owner 3 becomes a second owner 4
    const auto cancelled = answerQuestion(Qt::Key_Return);
    saveByKeys();
    EXPECT_EQ(cancelled->toStdString(),
              "Ссылки не будут изменены при «3» → «4»: новый ключ уже есть у другой строки, и "
              "ссылки двух записей слились бы в одну. После сохранения они никуда не будут "
              "вести.");
    // The default is then not to save at all.
    EXPECT_EQ(readFile("owners.txt"), readSample("owners.txt"));

    // The refused carry does not forbid the save itself: with this answer the owners are written
    // with the repeated key, and the vehicles keep naming owner 3.
    answerQuestion(kKeyWithout);
    saveByKeys();
    EXPECT_NE(readFile("owners.txt"), readSample("owners.txt"));
    EXPECT_EQ(readFile("transports.txt"), readSample("transports.txt"));
}

TEST_F(KeyReferencesTest, ASaveThatWroteNothingCarriesNothing) {
    openShown();
    showTable(kModels);
    editCell(0, 0, 0, " NG");
    // The change is made after the load, so the save of the models is refused although the carry
    // was agreed to. Changing the vehicles anyway would leave them naming "Веста NG", which is not
    // in models.txt.
    writeFile("models.txt", readFile("models.txt") + "\n");  // another program's change
    answerQuestion(kKeyCarry);
    saveByKeys();
    EXPECT_TRUE(status().startsWith(QString::fromUtf8("Не сохранено"))) << status().toStdString();
    EXPECT_TRUE(status().endsWith(QString::fromUtf8(" Ссылки других таблиц не изменены.")))
        << status().toStdString();
    EXPECT_EQ(readFile("transports.txt"), readSample("transports.txt"));
    EXPECT_TRUE(form->session().modified());
}

TEST_F(KeyReferencesTest, AReferringFileThatCannotBeReplacedIsSaidToBeAsItWas) {
    openShown();
    showTable(kModels);
    editCell(0, 0, 0, " NG");
    // The table's own file is replaced first and the referring file second. Letting one rename
    // through therefore makes the failure fall between the two, where the new key is saved and the
    // references are not yet.
    failure_injection::failAfter("rename", EIO, 1);  // models.txt is replaced, not the next
    answerQuestion(kKeyCarry);
    saveByKeys();
    failure_injection::clear();
    EXPECT_EQ(readFile("models.txt"), sampleWith("models.txt", {{"Веста\n", "Веста NG\n"}}));
    EXPECT_EQ(readFile("transports.txt"), readSample("transports.txt"));
    // Both halves have to be told: the save did happen, so the text begins as for any other, and
    // the file that kept its old references is named with the reason.
    EXPECT_TRUE(status().startsWith(QString::fromUtf8("Сохранено"))) << status().toStdString();
    EXPECT_TRUE(status().contains(
        QString::fromUtf8(" В transports.txt ссылки не изменены, файл как был: не удалось ")))
        << status().toStdString();
}

}  // namespace
