#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "WorkDir.h"
#include "storage/TableRow.h"
#include "tables/categories.h"

namespace {

constexpr const char* kTemporaryPrefix = ".categories.txt.saving-";

// A categories grid big enough that a save takes a while: generation 0 and 1 differ in every
// record, so a file that mixes them, or holds part of one, cannot pass for either.
void fillLargeGrid(TStringGrid& grid, int generation) {
    constexpr int kRows = 1000;
    // Long descriptions, so that writing and syncing take a good share of a save's time.
    std::string filler;
    for (int word = 0; word < 60; ++word) filler += " of a  table \xCA\xE0\xF2";
    grid.setColCount(columnCount<CategoryTable>());
    grid.setRowCount(kRows + 1);  // and the empty input row, which is not saved
    for (int row = 0; row < kRows; ++row) {
        const std::string tag = std::to_string(generation) + "-" + std::to_string(row);
        grid.setCells(0, row, "  K" + tag);
        grid.setCells(1, row, "generation " + tag + filler + " saved again");
    }
}

std::string expectedFile(const TStringGrid& grid) {
    std::string text;
    for (int row = 0; row < grid.RowCount(); ++row) {
        const Category category(grid, row);
        if (checkCategory(category).ok()) text += formatCategory(category).str();
    }
    return text;
}

class CrashSafetyTest : public WorkDirTest {
  protected:
    int temporaries() const {
        int count = 0;
        for (const std::string& name : entries()) {
            if (name.rfind(kTemporaryPrefix, 0) == 0) ++count;
        }
        return count;
    }
};

// Forks a child that saves grids[1], grids[0], grids[1], ... until it is killed. Returns its
// pid once it is about to start its first save.
pid_t startSaver(const TStringGrid (&grids)[2]) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
        ::close(ready[0]);
        const char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
        for (int k = 1; k < 100000; ++k) saveCategories(grids[k % 2]);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = pid > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    return started ? pid : -1;
}

// Forgets the creations seen so far, those of earlier savers among them.
void drainEvents(int inotifyFd) {
    alignas(inotify_event) char buffer[4096];
    while (::read(inotifyFd, buffer, sizeof buffer) > 0) {
    }
}

// Waits until a save creates its temporary file in the working directory (the write phase has
// begun); false if none comes within timeoutMs.
bool waitForTemporary(int inotifyFd, int timeoutMs) {
    alignas(inotify_event) char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watch{inotifyFd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        const ssize_t got = ::read(inotifyFd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name).rfind(kTemporaryPrefix, 0) == 0) {
                return true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

TEST_F(CrashSafetyTest, KilledSavesLeaveTheOldOrTheNewFileAndNoTemporaryBehind) {
    TStringGrid grids[2];
    fillLargeGrid(grids[0], 0);
    fillLargeGrid(grids[1], 1);
    const std::string expected[2] = {expectedFile(grids[0]), expectedFile(grids[1])};

    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(saveCategories(grids[0]));
    const auto saveTime = std::chrono::steady_clock::now() - before;
    ASSERT_EQ(readFile("categories.txt"), expected[0]);

    // Every other kill comes at a moment spread over a few saves' time; building the text
    // takes most of a save, so the others wait until a temporary file appears and kill within
    // the next moments, while it is written, synced or renamed.
    std::mt19937 random(20261222);
    const auto spread = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 3);
    std::uniform_int_distribution<long> delay(0, std::max<long>(1000, spread.count()));
    std::uniform_int_distribution<long> writeDelay(0, 3000);
    const int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotifyFd, 0);
    ASSERT_GE(::inotify_add_watch(inotifyFd, ".", IN_CREATE), 0);
    constexpr int kKills = 30;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int kills = 0;
    int leftTemporary = 0;
    int sawNew = 0;
    while (kills < kKills && std::chrono::steady_clock::now() < deadline) {
        drainEvents(inotifyFd);
        const pid_t pid = startSaver(grids);
        ASSERT_GT(pid, 0);
        if (kills % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        } else {
            EXPECT_TRUE(waitForTemporary(inotifyFd, 10000)) << "no save began within 10 s";
            std::this_thread::sleep_for(std::chrono::microseconds(writeDelay(random)));
        }
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended before it was killed";
        ++kills;

        const std::string file = readFile("categories.txt");
        const bool isOld = file == expected[0];
        const bool isNew = file == expected[1];
        ASSERT_TRUE(isOld || isNew) << "kill " << kills << ": a file of " << file.size()
                                    << " bytes that is neither complete version";
        sawNew += isNew ? 1 : 0;
        // Each save clears what earlier killed saves left, so at most the last one's remains.
        const int left = temporaries();
        ASSERT_LE(left, 1) << "kill " << kills;
        leftTemporary += left;
    }
    ::close(inotifyFd);
    RecordProperty("kills_that_left_a_temporary", leftTemporary);
    RecordProperty("kills_after_a_completed_save", sawNew);
    EXPECT_EQ(kills, kKills) << "the deadline cut the run short";
    // Without these the kills never hit a save in progress and the test proved nothing.
    EXPECT_GT(leftTemporary, 0);
    EXPECT_GT(sawNew, 0);

    ASSERT_TRUE(saveCategories(grids[1]));
    EXPECT_EQ(readFile("categories.txt"), expected[1]);
    EXPECT_EQ(temporaries(), 0);
}

TEST_F(CrashSafetyTest, NextSaveRemovesOnlyTheStaleTemporariesOfItsOwnFile) {
    const std::vector<std::string> stale = {".categories.txt.saving-a1B2c3",
                                            ".categories.txt.saving-zzzzzz"};
    const std::vector<std::string> kept = {".fuels.txt.saving-a1B2c3",
                                           ".categories.txt.saving-toolong1", "categories.txt.bak",
                                           ".categories.txt.saving-"};
    for (const std::string& name : stale) writeFile(name, "K1\n<br/>\nhalf a rec");
    for (const std::string& name : kept) writeFile(name, "other");

    TStringGrid grid = gridFor<CategoryTable>(2);
    grid.setCells(0, 0, "K1");
    grid.setCells(1, 0, "one");
    ASSERT_TRUE(saveCategories(grid));

    EXPECT_EQ(readFile("categories.txt"), "K1\n<br/>\none\n<br/>\n");
    for (const std::string& name : stale) EXPECT_FALSE(exists(name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(readFile(name), "other") << name;
}

TEST_F(CrashSafetyTest, TemporaryOfASaveStillRunningIsLeftAlone) {
    // A save in progress holds the lock on its temporary; here this test holds it.
    const std::string running = ".categories.txt.saving-Run123";
    writeFile(running, "K1\n<br/>\n");
    const int fd = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    TStringGrid grid = gridFor<CategoryTable>(2);
    grid.setCells(0, 0, "K2");
    EXPECT_TRUE(saveCategories(grid));
    EXPECT_TRUE(exists(running));
    EXPECT_EQ(readFile("categories.txt"), "K2\n<br/>\n\n<br/>\n");
    ::close(fd);
}

}  // namespace
