// The journal of unsaved edits: what the clerk typed survives a crash and comes back with one
// menu action; a kill at any moment loses nothing that was synced and never leaves half a
// step; a journal that cannot be written is said and editing goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>

#include "FormFixture.h"
#include "app/TableChoices.h"
#include "app/window/JournalKeeping.h"
#include "app/window/parts/StatusLine.h"
#include "storage/EditJournal.h"
#include "storage/FailureInjection.h"
#include "storage/RecoveryFile.h"
#include "storage/TableRow.h"

namespace {

constexpr int kCategories = 0;
// The form opens on this table, so the tests that edit transports.txt do not choose one first.
constexpr int kVehicles = 5;

// The form can be destroyed and opened again within a test while the working folder stays as it
// is; each new form then plays the next session.
class JournalTest : public FormTest {
  protected:
    void TearDown() override {
        // The form goes first, so whatever it does on its way out happens before the injected
        // failures are lifted and the base class cleans up. The failures are not tied to the form
        // and would otherwise reach the next test.
        form.reset();
        failure_injection::clear();
        FormTest::TearDown();
    }
    QString status() const { return form->statusBar()->findChild<StatusLine*>()->message(); }
    QString cell(int col, int row) const { return shown(form->pTable, col, row); }
    // What a crash leaves: the form gone without closing (no recovery file written).
    void crash() {
        // Waits for the steps typed so far to be in the file, so the outcome does not depend on
        // how far the writing had got. Destroying the form without close() then skips what a
        // normal exit does.
        form->journal().flush();
        form.reset();
    }
    // A key pressed and released where the focus is; settled: what it queued done too.
    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    bool settled = true) {
        if (settled) {
            press(key, modifiers);
        } else {
            // Work queued by the key is left for the caller's next processEvents. The child
            // process relies on this to dump the grid before the step reaches the journal.
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        }
    }
    // The cell typed through its editor, as the clerk types: F2, the text, Enter.
    void typeIn(int col, int row, const QString& text, bool settled = true) {
        form->pTable->setCurrentIndex(form->pTable->model()->index(row, col));
        key(Qt::Key_F2, Qt::NoModifier, settled);
        // Selects the old text, so the first letter typed replaces it.
        key(Qt::Key_A, Qt::ControlModifier, settled);
        for (const QChar letter : text) {
            // The letter travels as the event's text, so Cyrillic needs no key code. The focus is
            // asked for at each letter because the editor opened by F2 holds it, not the table.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(letter), Qt::NoModifier);
        }
        key(Qt::Key_Return, Qt::NoModifier, settled);
    }
    // The «Восстановить несохранённое» item of table k, triggered.
    bool restoreFromMenu(int k) {
        QMenu* file = form->menuBar()->actions().front()->menu();
        for (QAction* action : file->actions()) {
            if (action->text() != QString::fromUtf8("&Восстановить несохранённое")) continue;
            QMenu* unsaved = action->menu();
            // The menu is never opened on screen, so the signal is sent by hand before its items
            // are read; anything filled in on showing is then there.
            emit unsaved->aboutToShow();
            for (QAction* item : unsaved->actions()) {
                if (item->text().startsWith(QString::fromUtf8(tableChoice(k).item))) {
                    item->trigger();
                    return true;
                }
            }
        }
        // No such item means nothing is offered for table k.
        return false;
    }
};

TEST_F(JournalTest, TypedRowSurvivesACrashAndComesBackWithOneMenuAction) {
    openShown();
    // The count before Ctrl+N, and so the index of the last row once one has been added.
    const int rows = form->pTable->grid().RowCount();
    press(Qt::Key_N, Qt::ControlModifier);
    typeIn(0, rows, "ZZZ");
    ASSERT_EQ(cell(0, rows), "ZZZ");
    crash();
    ASSERT_TRUE(hasJournal("transports.txt"));
    // With no recovery file in the folder, what comes back can only have come from the journal.
    EXPECT_FALSE(exists(recoveryPathOf("transports.txt")));

    openForm();
    showActive();
    EXPECT_TRUE(
        status().endsWith("Остались несохранённые правки прошлого сеанса: «Транспортные "
                          "средства» — Файл › Восстановить несохранённое."))
        << status().toStdString();
    ASSERT_TRUE(restoreFromMenu(kVehicles));
    EXPECT_EQ(cell(0, rows), "ZZZ");
    EXPECT_TRUE(form->session().modified());
    EXPECT_TRUE(status().startsWith("Восстановлены несохранённые правки «Транспортные средства»"))
        << status().toStdString();
    // Undo gives the table from its file back; redo the restored edits.
    form->undoStack->undo();
    EXPECT_EQ(form->pTable->grid().RowCount(), rows);
    form->undoStack->redo();
    EXPECT_EQ(cell(0, rows), "ZZZ");

    // Crashing again after more typing: the restored steps and the new ones both come back.
    typeIn(1, rows, "Модель");
    crash();
    openForm();
    form->keeping().restoreUnsaved(kVehicles);
    EXPECT_EQ(cell(0, rows), "ZZZ");
    EXPECT_EQ(cell(1, rows), "Модель");
}

TEST_F(JournalTest, NormalCloseLeavesTheRecoveryFileAndNoJournal) {
    openShown();
    typeIn(1, 0, "Мотоциклы");
    // close() runs the form's own closing, which leaves the recovery file in place of the journal;
    // crash() goes round it.
    form->close();
    form.reset();
    EXPECT_FALSE(hasJournal("transports.txt"));
    EXPECT_TRUE(exists(recoveryPathOf("transports.txt")));
}

TEST_F(JournalTest, UndoBackToTheFileRemovesTheJournal) {
    openShown();
    form->session().choose(kCategories);
    typeIn(1, 0, "Мотоциклы");
    form->journal().flush();
    EXPECT_TRUE(hasJournal("categories.txt"));
    // Undoing the only edit makes the grid equal to its file again, so there is nothing left to
    // restore. The redo below has to start a journal anew, which the crash after it proves.
    press(Qt::Key_Z, Qt::ControlModifier);
    form->journal().flush();
    EXPECT_FALSE(hasJournal("categories.txt"));
    press(Qt::Key_Y, Qt::ControlModifier);
    crash();
    openForm();
    form->keeping().restoreUnsaved(kCategories);
    EXPECT_EQ(cell(1, 0), "Мотоциклы");
    // Saved, the journal goes.
    form->pBtnSave->click();
    form->journal().flush();
    EXPECT_FALSE(hasJournal("categories.txt"));
}

TEST_F(JournalTest, FailedJournalIsSaidAndEditingGoesOn) {
    openShown();
    form->session().choose(kCategories);
    for (const char* call : {"fsync", "write"}) {
        SCOPED_TRACE(call);
        // The first letter picks the error: fsync fails with EIO, write with ENOSPC.
        failure_injection::fail(call, call[0] == 'w' ? ENOSPC : EIO);
        // The name of the call makes the texts of the second pass differ from those of the first;
        // the same text again would change no cell and give the journal nothing to write.
        typeIn(1, 0, QString::fromUtf8("Первая ") + call);
        // The failure is reported some time after the edit, not from within it, hence the wait.
        ASSERT_TRUE(QTest::qWaitFor([this] { return status().startsWith("Журнал"); }, 3000));
        EXPECT_TRUE(status().contains("Правка продолжается")) << status().toStdString();
        typeIn(1, 1, QString::fromUtf8("Вторая ") + call);
        EXPECT_EQ(cell(1, 1), QString::fromUtf8("Вторая ") + call);
        EXPECT_TRUE(form->session().modified());
        failure_injection::clear();
        // The journal is made again, whole, at the next edit once some seconds have passed.
        typeIn(1, 2, QString::fromUtf8("Третья ") + call);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // A journal that is absent, or whose replay does not yet have the third row or its
                // text, only means trying again until the time is up. The row count is checked
                // first so that row 2 exists when it is read.
                const std::optional<JournalContents> journal = readJournal("categories.txt");
                if (!journal) return false;
                TStringGrid grid = gridFor<CategoryTable>();
                for (const std::string& step : journal->steps) replayStep(step, grid);
                return grid.RowCount() > 2 &&
                       grid.Cells(1, 2).str() == form->pTable->grid().Cells(1, 2).str();
            },
            8000));
    }
}

TEST_F(JournalTest, JournalNotSolelyOursIsNotOfferedAndTheNextEditMakesOneOfOurOwn) {
    // Each plant function changes the journal on disk and returns 0 on success, as the system
    // calls do.
    const struct {
        const char* what;
        bool needsRoot;
        int (*plant)(const char* journal);
    } cases[] = {
        {"given to another user", true, [](const char* j) { return ::chown(j, 65534, 65534); }},
        {"with a second name", false, [](const char* j) { return ::link(j, "elsewhere"); }},
    };
    const std::string journal = journalPathOf("transports.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Giving a file to another user takes root's rights; without them this case is passed over
        // and the other still runs.
        if (c.needsRoot && ::geteuid() != 0) continue;
        // Clears what the case before left: its journal would be offered again, and link fails if
        // "elsewhere" already exists.
        for (const std::string& name : entries()) std::filesystem::remove_all(name);
        openShown();
        typeIn(0, 0, "ZZZ");
        crash();
        ASSERT_TRUE(hasJournal("transports.txt"));
        const std::string planted = readFile(journal);
        ASSERT_EQ(c.plant(journal.c_str()), 0);

        openForm();
        showActive();
        EXPECT_FALSE(status().contains("Остались несохранённые правки")) << status().toStdString();
        // Asked for directly, although the menu offers nothing: the restore itself must refuse the
        // journal too.
        form->keeping().restoreUnsaved(kVehicles);
        EXPECT_NE(cell(0, 0), "ZZZ");

        // Another row and another text, so the restore at the end tells the new journal from the
        // planted one.
        typeIn(0, 1, "YYY");
        form->journal().flush();
        struct stat made {};
        // lstat looks at the name itself, so a symbolic link would not pass for the file behind
        // it.
        ASSERT_EQ(::lstat(journal.c_str(), &made), 0);
        EXPECT_EQ(made.st_uid, ::geteuid());
        EXPECT_EQ(made.st_mode & 07777, 0600u);
        EXPECT_EQ(made.st_nlink, 1u);
        // Only the second case makes this name. Its unchanged bytes show that the new journal is a
        // separate file and was not written through the shared one.
        if (exists("elsewhere")) EXPECT_EQ(readFile("elsewhere"), planted);
        crash();
        openForm();
        form->keeping().restoreUnsaved(kVehicles);
        EXPECT_EQ(cell(0, 1), "YYY");
        EXPECT_NE(cell(0, 0), "ZZZ");
        // The form goes before the next case empties the folder under it.
        form.reset();
    }
}

// ---- Kill at random moments ----

// A grid's cells, row by row, in a file of its own.
void dumpGrid(const TStringGrid& grid, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << grid.ColCount() << ' ' << grid.RowCount() << '\n';
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) {
            // The length comes before the bytes, as in "2 d0", so a cell may hold spaces or line
            // breaks and still be read back exactly.
            out << grid.Cells(col, row).str().size() << ' ' << grid.Cells(col, row).str() << '\n';
        }
    }
}
std::string dumped(const TStringGrid& grid) {
    // Goes through dumpGrid, so the result can be compared byte for byte with a dump the child
    // left.
    const std::string path = ".dump";
    dumpGrid(grid, path);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::unlink(path.c_str());
    return text;
}

// Run as a child of KillAtRandomMomentsLosesNoSyncedStep: edits the categories through the
// form with real keys until killed. Before each action's step is handed to the journal the
// grid after it goes to dumps/<i>; after it, a line "i handed synced" goes to the output.
TEST_F(JournalTest, ChildEditsUntilKilled) {
    const QByteArray folder = qgetenv("JOURNAL_CHILD_FOLDER");
    // In an ordinary run the variable is not set and the test skips; the loop below ends only when
    // the process is killed.
    if (folder.isEmpty()) GTEST_SKIP() << "run by KillAtRandomMomentsLosesNoSyncedStep";
    std::filesystem::current_path(folder.toStdString());
    openForm();
    showActive();
    form->session().choose(kCategories);
    // With the undo stack empty, Ctrl+Z cannot go back past the grid dumped as -1.
    form->undoStack->clear();
    form->session().markClean();
    // The seed is the run's number, so a run repeats its choice of actions, though not the moment
    // of the kill.
    std::mt19937 random(static_cast<unsigned>(qEnvironmentVariableIntValue("JOURNAL_CHILD_SEED")));
    const int original = form->pTable->grid().RowCount();
    TStringGrid& grid = form->pTable->grid();
    std::filesystem::create_directory("dumps");
    // The grid before any action, which is what the parent must find when no step was synced.
    dumpGrid(grid, "dumps/-1");
    for (int i = 0;; ++i) {
        const int rows = grid.RowCount();
        switch (random() % 7) {
            case 0:
            case 1:
                typeIn(1, static_cast<int>(random() % rows), QString("d%1").arg(i), false);
                break;
            case 2:
                key(Qt::Key_N, Qt::ControlModifier, false);
                break;
            case 3:
                typeIn(0, rows - 1, QString("Z%1").arg(i), false);
                break;
            case 4:
                // Only a grid that has grown loses its last row. Otherwise the action does nothing
                // and its dump equals the one before.
                if (rows > original) {
                    form->pTable->setCurrentIndex(form->pTable->model()->index(rows - 1, 0));
                    key(Qt::Key_Delete, Qt::ControlModifier, false);
                }
                break;
            case 5:
                QApplication::clipboard()->setText(QString("p%1\nq%1\n").arg(i));
                form->pTable->setCurrentIndex(
                    form->pTable->model()->index(static_cast<int>(random() % (rows - 1)), 1));
                key(Qt::Key_V, Qt::ControlModifier, false);
                break;
            case 6:
                key(random() % 2 ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier, false);
                break;
        }
        // Closes an editor the keys may have left open, so the dump holds the grid as the action
        // ends.
        form->pTable->commitEdit();
        // The dump must be complete before processEvents hands the step over. A kill in between
        // leaves a dump without a report, which the parent allows for; the other order could leave
        // a journalled step with no dump to match it.
        dumpGrid(grid, "dumps/" + std::to_string(i));
        QCoreApplication::processEvents();
        const JournalWriter& writer = form->journal().writer();
        const std::string line = std::to_string(i) + " " + std::to_string(writer.handedOver()) +
                                 " " + std::to_string(writer.synced()) + "\n";
        // Written straight to the descriptor, so no report waits in a buffer that the kill would
        // destroy.
        [[maybe_unused]] const ssize_t said = ::write(1, line.data(), line.size());
    }
}

TEST_F(JournalTest, KillAtRandomMomentsLosesNoSyncedStep) {
    const int kills = qEnvironmentVariableIsSet("JOURNAL_KILLS")
                          ? qEnvironmentVariableIntValue("JOURNAL_KILLS")
                          : 100;
    const std::filesystem::path top = std::filesystem::current_path();
    std::mt19937 random(24);
    int restored = 0;
    for (int run = 0; run < kills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::filesystem::path folder = top / ("run" + std::to_string(run));
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        copySamples();
        // Kept because the save below overwrites the file, and the comparison needs to start from
        // the same original.
        const std::string base = readFile("categories.txt");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("JOURNAL_CHILD_FOLDER", QString::fromStdString(folder.string()));
        environment.insert("JOURNAL_CHILD_SEED", QString::number(run));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        // Only the error output is passed on; the standard output stays readable here for the
        // reports.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same test program, limited by the filter to the one test that edits.
        child.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe")),
                    {"--gtest_filter=JournalTest.ChildEditsUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        // Killed once it has begun editing, at a random moment after.
        ASSERT_TRUE(QTest::qWaitFor([&] { return exists("dumps/0"); }, 10000));
        QTest::qWait(static_cast<int>(random() % 250));
        // On Linux this is SIGKILL, so no destructor or handler in the child gets to tidy up.
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        // What the child said it handed over and what was synced when it said so.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> said;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            // The test framework prints to the same output; lines of three fields are taken as the
            // child's. They come in order from action 0, so the position in said is the action's
            // number.
            if (fields.size() != 3) continue;
            said.emplace_back(fields[1].toULongLong(), fields[2].toULongLong());
        }
        // The last action every step of which some later line saw synced.
        int durable = -1;
        for (int i = 0; i < static_cast<int>(said.size()); ++i) {
            for (int later = i; later < static_cast<int>(said.size()); ++later) {
                if (said[later].second >= said[i].first) durable = i;
            }
        }
        const int last = static_cast<int>(said.size());  // its dump may be there, unsaid

        // The next start: the grid it offers (or the file, if nothing is offered).
        openForm();
        std::string offered;
        if (hasJournal("categories.txt")) {
            ASSERT_TRUE(status().contains(QString::fromUtf8(tableChoice(kCategories).item)))
                << status().toStdString();
            form->keeping().restoreUnsaved(kCategories);
            ++restored;
        } else {
            form->session().choose(kCategories);
        }
        offered = dumped(form->pTable->grid());
        // Below the lowest value of durable, -1, so finding no match always fails the check.
        int matched = -2;
        // Searched from the newest dump down to durable and no further: a match only with an older
        // grid would mean a synced step was lost. Actions that changed nothing give equal dumps,
        // and the latest is taken.
        for (int i = last; i >= durable; --i) {
            if (exists("dumps/" + std::to_string(i)) &&
                readFile("dumps/" + std::to_string(i)) == offered) {
                matched = i;
                break;
            }
        }
        ASSERT_GE(matched, durable) << "offered a grid that is no action's end, or lost a synced "
                                       "step";

        // Saved, the file is what saving the grid before the kill gives.
        answerReview([this] { form->pBtnSave->click(); }, saveWithoutThem);
        const std::string saved = readFile("categories.txt");
        // File names are relative to the current folder, so the form must be gone before the
        // folder changes.
        form.reset();
        std::filesystem::create_directory("expected");
        std::filesystem::current_path("expected");
        // The second save starts from the same original file as the first, so both work under the
        // same conditions.
        writeFile("categories.txt", base);
        {
            TStringGrid grid = gridFor<CategoryTable>();
            std::ifstream in("../dumps/" + std::to_string(matched), std::ios::binary);
            int cols = 0;
            int rows = 0;
            in >> cols >> rows;
            grid.setRowCount(rows);
            for (int row = 0; row < rows; ++row) {
                for (int col = 0; col < cols; ++col) {
                    std::size_t size = 0;
                    in >> size;
                    // Takes the one space after the length, so the read starts at the cell's first
                    // byte. The line break after the cell is skipped by the next >>.
                    in.get();
                    std::string text(size, '\0');
                    in.read(text.data(), static_cast<std::streamsize>(size));
                    grid.setCells(col, row, AnsiString(text));
                }
            }
            // Saves through the table directly, without form or journal, to give the file the
            // restored grid must produce.
            tableChoice(kCategories).table->saveOutcome(grid, {});
        }
        EXPECT_EQ(saved, readFile("categories.txt"));
        // Leaves the run's folder before deleting it, and gives the next run its starting point.
        std::filesystem::current_path(top);
        std::filesystem::remove_all(folder);
    }
    // Most kills come while there are edits to offer.
    EXPECT_GT(restored, kills / 2);
}

}  // namespace
