// What a save and a close do in a folder that another local user can write, or that clerks
// share: names swapped for links or hard links, a planted backup folder, a copy cut off, a
// clock gone back, a full disk, a clerk's save killed.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FileChecks.h"
#include "WorkDir.h"
#include "storage/AtomicFile.h"
#include "storage/Backup.h"
#include "storage/EditJournal.h"
#include "storage/FailureInjection.h"
#include "storage/FolderLock.h"
#include "storage/JournalWriter.h"
#include "storage/RecoveryFile.h"

namespace {

using NoteKind = ReplacementNote::Kind;
using Refusal = FileReplacement::Refusal;

// Ids no account of this machine needs to have: files are given to them by number.
constexpr uid_t kOtherUser = 65534;
// The clerks have different uids and share kOffice alone, so what one clerk may do with the
// other's files comes through the group's permission bits.
constexpr uid_t kClerkA = 4001;
constexpr uid_t kClerkB = 4002;
constexpr gid_t kOffice = 4000;

// Gives the first note of that kind, or null if the outcome has none. The pointer goes into
// outcome.notes, so the outcome has to be kept in a variable for as long as the note is read.
const ReplacementNote* noteOf(const FileReplacement& outcome, NoteKind kind) {
    for (const ReplacementNote& note : outcome.notes) {
        if (note.kind == kind) return &note;
    }
    return nullptr;
}

// Row 1 stays empty and one text has bytes from 0x80 up, so a comparison after reading back covers
// empty cells and bytes outside ASCII too.
GridCells someCells() {
    TStringGrid grid(2, 2);
    grid.setCells(0, 0, "1");
    grid.setCells(1, 0, "\xC8\xE2\xE0\xED\xEE\xE2");
    return GridCells::of(grid);
}

// Runs body in a child process and returns how it ended (waitpid's status).
int inChild(const std::function<int()>& body) {
    // The child leaves through _exit with body's result as its exit code, so it runs neither the
    // fixture's teardown nor exit handlers; those stay with the parent. Whatever body changes in
    // memory, armed failures included, is lost with the child; files and signals are all that the
    // parent sees.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
        ::_exit(body());
    }
    // If fork fails, -1 is returned, which on Linux reads neither as a normal exit nor as a death
    // by signal, so the callers' status checks fail instead of passing by chance.
    int status = -1;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return status;
}

// Makes the calling (child) process a clerk: user uid, member of the office group, umask 022.
bool becomeClerk(uid_t uid) {
    // The office is a supplementary group; the main group gets the uid's own number. A clerk's new
    // file therefore belongs to the office only where the folder's set-group-ID bit hands its
    // group down.
    const gid_t groups[] = {kOffice};
    ::umask(022);
    // The order matters: setgroups and setgid need root's rights, which setuid gives up for good.
    // Were setuid first, the later calls would fail and the process would keep root's groups.
    return ::setgroups(1, groups) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

// Runs plant as another user where the test runs as root (in a child that became him), else
// as the test's own user; true if it succeeded.
bool plantedBy(const std::function<bool()>& plant) {
    if (::geteuid() != 0) return plant();
    // Exit code 0 stands for both steps having succeeded, the change of user and the planting. As
    // plant may run in a child, it can report back through its result and the file system, but not
    // by setting captured variables.
    const int status = inChild([&] { return becomeClerk(kOtherUser) && plant() ? 0 : 1; });
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file of the table's folder that the window writes beside a table, and how it is read
// back. Both kinds must keep to the same rules, so the cases below run on each.
struct SideFile {
    const char* what;
    // Takes the table's name, not the side file's, as the other functions here do. They are plain
    // function pointers, so a lambda given for one must capture nothing.
    std::string (*pathOf)(const std::string& table);
    bool (*offered)(const std::string& table);  // seen as there, as at the window's start
    bool (*read)(const std::string& table);     // read back whole
    bool (*write)(const std::string& table);    // made anew; false if that failed
    std::string (*wellFormed)();                // bytes that read back whole
};

bool journalWritten(const std::string& table) {
    // Declared before the writer and so destroyed after it: a failure reported as late as the
    // writer's destruction still finds the mutex and the list alive.
    std::mutex mutex;
    std::vector<SystemError> failures;
    JournalWriter writer(
        [&](const SystemError& error) {
            const std::lock_guard lock(mutex);
            failures.push_back(error);
        },
        std::chrono::milliseconds(1));
    // One record, numbered 1, follows the journal's start. Success asks for both no reported
    // failure and synced() having reached that number, so a write that silently did not happen
    // also counts as failed.
    JournalStep step;
    step.cellSet(0, 0, "ours");
    writer.begin(std::filesystem::absolute(table).string(),
                 journalStart(FileIdentity{}, 2) + step.record(1), 1);
    writer.flush();
    return failures.empty() && writer.synced() == 1;
}

// Each entry follows SideFile's field order: what, pathOf, offered, read, write, wellFormed. A new
// kind of side file added here is run through every case that loops over this table.
const SideFile kSideFiles[] = {
    {"journal", journalPathOf, [](const std::string& table) { return hasJournal(table); },
     [](const std::string& table) { return readJournal(table).has_value(); }, journalWritten,
     [] {
         // Built in memory from the same parts as journalWritten's journal, but with another cell
         // and text, so the planted journal's bytes differ from our own.
         JournalStep step;
         step.cellSet(1, 0, "planted");
         return journalStart(FileIdentity{}, 2) + step.record(1);
     }},
    {"recovery file", recoveryPathOf, [](const std::string& table) { return hasRecovery(table); },
     [](const std::string& table) { return readRecovery(table).has_value(); },
     [](const std::string& table) { return writeRecovery(table, someCells()).ok(); },
     [] {
         // The bytes are obtained by writing a real recovery file for a table that need not exist,
         // reading it and removing it. The process id keeps the scratch name apart from that of
         // another process running in the same folder.
         const std::string scratch = "scratch-" + std::to_string(::getpid()) + ".txt";
         EXPECT_TRUE(writeRecovery(scratch, someCells()).ok());
         std::ifstream in(recoveryPathOf(scratch), std::ios::binary);
         std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
         std::filesystem::remove(recoveryPathOf(scratch));
         return bytes;
     }},
};

class HostileFolderTest : public WorkDirTest {
  protected:
    // A failed ASSERT leaves a test before its own clear(), and some tests end with a failure
    // still armed. Clearing here, ahead of the base teardown, keeps armed failures out of that
    // work and out of the next test.
    void TearDown() override {
        failure_injection::clear();
        WorkDirTest::TearDown();
    }
    // A missing folder gives an empty list instead of an exception. A link to a folder is
    // followed, so the names are then those of the link's target. Sorting is needed because
    // directory_iterator promises no order.
    static std::vector<std::string> namesIn(const std::string& folder) {
        std::vector<std::string> names;
        if (!std::filesystem::is_directory(folder)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The backups of t.txt, oldest name first.
    static std::vector<std::string> backupsOfT() {
        std::vector<std::string> names;
        for (const std::string& name : namesIn(kBackupFolder)) {
            // rfind with position 0 can match at the very start only, which makes this a prefix
            // test: the name must begin with "t.txt.", and one that has it further in is passed
            // over.
            if (name.rfind("t.txt.", 0) == 0) names.push_back(name);
        }
        return names;
    }
};

TEST_F(HostileFolderTest, RecoveryNameHardLinkedToAnotherFileLeavesThatFileAsItWas) {
    writeFile("owners.txt", "table");
    ASSERT_EQ(::chmod("owners.txt", 0644), 0);
    writeFile("victim.txt", "someone else's");
    // The mode differs from the table's 0644 on purpose: if the save gave the table's mode to the
    // file behind the recovery name, the comparison with before would show it.
    ASSERT_EQ(::chmod("victim.txt", 0600), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown("victim.txt", kOtherUser, kOtherUser), 0);
    }
    // Taken before the link is made, while the file has one name. Mode, owner and group belong to
    // the file and not to a name, so a change made through the recovery name would show here as
    // well.
    const struct stat before = statusOf("victim.txt");
    const std::string recovery = recoveryPathOf("owners.txt");
    ASSERT_EQ(::link("victim.txt", recovery.c_str()), 0);

    ASSERT_TRUE(writeRecovery("owners.txt", someCells()).ok());

    const struct stat after = statusOf("victim.txt");
    EXPECT_EQ(readFile("victim.txt"), "someone else's");
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // The count goes from 1 to 2 with the link above and must be back at 1: the save has to put a
    // new file under the recovery name, which takes that name away from the old file without
    // opening it for writing.
    EXPECT_EQ(after.st_nlink, 1u) << "the recovery name still names it";
    EXPECT_NE(statusOf(recovery).st_ino, before.st_ino);
    ASSERT_TRUE(readRecovery("owners.txt"));
    EXPECT_EQ(readRecovery("owners.txt")->cells, someCells().cells);
}

TEST_F(HostileFolderTest, RecoveryNameSwappedForALinkIsReplacedNeverWrittenThrough) {
    writeFile("owners.txt", "table");
    writeFile("victim.txt", "someone else's");
    const std::string recovery = recoveryPathOf("owners.txt");
    ASSERT_EQ(::symlink("victim.txt", recovery.c_str()), 0);
    EXPECT_FALSE(readRecovery("owners.txt")) << "read through a link";
    ASSERT_TRUE(writeRecovery("owners.txt", someCells()).ok());
    EXPECT_TRUE(S_ISREG(statusOf(recovery).st_mode));
    EXPECT_EQ(readFile("victim.txt"), "someone else's");

    // The name swapped back and forth between a file and a link while closes write it.
    std::atomic<bool> done{false};
    // Both the link and the file are made under spare names and renamed over the recovery name.
    // Rename replaces in one step, so the swapper itself leaves no moment without the name, and a
    // close can meet either kind at any point between its calls.
    std::thread swapper([&] {
        while (!done) {
            ::unlink("swap.lnk");
            if (::symlink("victim.txt", "swap.lnk") == 0) ::rename("swap.lnk", recovery.c_str());
            writeFile("swap.reg", "a file");
            ::rename("swap.reg", recovery.c_str());
        }
    });
    // The results are not checked, since a close may lose the race; what must hold is that the
    // victim's text survives. No ASSERT may stand between the thread's start and join: returning
    // early would destroy a joinable thread, which ends the process.
    for (int close = 0; close < 300; ++close) writeRecovery("owners.txt", someCells());
    done = true;
    swapper.join();
    EXPECT_EQ(readFile("victim.txt"), "someone else's");
}

TEST_F(HostileFolderTest, BackupFolderThatIsALinkOrAnotherUsersIsNotUsedAndTheSaveSaysSo) {
    struct Case {
        const char* what;
        bool needsRoot;
        // ASSERT macros need a function returning void. If one fails in here it ends only the
        // lambda, and the case's remaining lines still run.
        void (*plant)();
    };
    const Case cases[] = {
        {"a link to another folder", false,
         [] { ASSERT_EQ(::symlink("elsewhere", kBackupFolder), 0); }},
        {"another user's folder", true,
         [] {
             ASSERT_EQ(::mkdir(kBackupFolder, 0777), 0);
             ASSERT_EQ(::chown(kBackupFolder, kOtherUser, kOtherUser), 0);
         }},
    };
    // Set explicitly, whatever mode the folder was made with: others may not write here, so the
    // backup folder is the one thing out of order in these cases.
    ASSERT_EQ(::chmod(".", 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "not run without root: " << c.what << "\n";
            continue;
        }
        std::filesystem::remove_all("elsewhere");
        // If the name is a link from the case before, remove_all takes away the link and does not
        // go into its target.
        std::filesystem::remove_all(kBackupFolder);
        std::filesystem::create_directory("elsewhere");
        writeFile("elsewhere/t.txt.20200101T000000.000000Z", "another's oldest backup");
        writeFile("t.txt", "old");
        c.plant();
        ReplaceOptions options = withBackups();
        options.keepBackups = 1;  // so that a backup made there would remove the one planted
        const FileReplacement outcome = replaceFileAtomically("t.txt", "new", options);
        // A backup folder that cannot be used does not stop the save: the table gets its new text,
        // the backup path stays empty and the reason comes as a note instead of an error.
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(readFile("t.txt"), "new");
        EXPECT_TRUE(outcome.backup.empty());
        const ReplacementNote* note = noteOf(outcome, NoteKind::BackupFolderNotOurs);
        ASSERT_NE(note, nullptr);
        // A table name without a folder part counts as being in ".", hence the "./" in front of
        // the backup folder's name.
        EXPECT_EQ(note->error.path, std::string("./") + kBackupFolder);
        EXPECT_EQ(namesIn("elsewhere"), std::vector<std::string>{"t.txt.20200101T000000.000000Z"});
        // The link case is left out because namesIn follows the link and would list the backup
        // planted in elsewhere.
        if (c.needsRoot) {
            EXPECT_TRUE(namesIn(kBackupFolder).empty()) << "a backup made in another's folder";
        }
    }
}

TEST_F(HostileFolderTest, RootFollowsNoLinkOfAnotherUserToAFileNotTheirs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "links of another user can be made only by root: not run";
    }
    struct Case {
        const char* what;
        uid_t link;
        uid_t target;  // the file's owner, or the folder's where there is no file
        bool exists;
        bool refused;
    };
    // The rows follow one rule: a link is refused if it is neither the saver's own nor owned by
    // the target's owner. With root (0) saving, a link of 65534 to something of 0 is refused,
    // whether the file exists or only its folder; a link of 65534 to a file of 65534 is followed,
    // and so is root's own link.
    const Case cases[] = {
        {"another user's link to root's file", kOtherUser, 0, true, true},
        {"another user's link to a new file in root's folder", kOtherUser, 0, false, true},
        {"another user's link to his own file", kOtherUser, kOtherUser, true, false},
        {"root's own link to another user's file", 0, kOtherUser, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("target");
        std::filesystem::remove("t.txt");
        ASSERT_EQ(::mkdir("target", 0755), 0);
        ASSERT_EQ(::chown("target", c.exists ? 0 : c.target, 0), 0);
        if (c.exists) {
            writeFile("target/file.txt", "root only");
            ASSERT_EQ(::chmod("target/file.txt", 0600), 0);
            ASSERT_EQ(::chown("target/file.txt", c.target, c.target), 0);
        }
        ASSERT_EQ(::symlink("target/file.txt", "t.txt"), 0);
        // lchown changes the owner of the link itself; chown would follow it and give the target
        // away instead.
        ASSERT_EQ(::lchown("t.txt", c.link, c.link), 0);

        const FileReplacement outcome = replaceFileAtomically("t.txt", "saved by root");
        if (c.refused) {
            EXPECT_EQ(outcome.refusal, Refusal::LinkOfAnotherOwner);
            ASSERT_TRUE(outcome.error.has_value());
            EXPECT_EQ(outcome.error->path, "t.txt");
            EXPECT_EQ(saveStatusOf(outcome), SaveOutcome::Status::LinkOfAnotherOwner);
            // For the row without a file, "(none)" checks that the refused save did not create one
            // in root's folder either.
            EXPECT_EQ(exists("target/file.txt") ? readFile("target/file.txt") : "(none)",
                      c.exists ? "root only" : "(none)");
        } else {
            ASSERT_TRUE(outcome.ok()) << (outcome.error ? outcome.error->describe() : "");
            EXPECT_EQ(readFile("target/file.txt"), "saved by root");
        }
        // Refused or saved, the name must still be a link: a save through it replaces the file it
        // leads to, not the link. This holds only if statusOf reports on the name itself without
        // following it.
        EXPECT_TRUE(S_ISLNK(statusOf("t.txt").st_mode));
    }
}

TEST_F(HostileFolderTest, CopiedBackupCutOffByAKillIsNeverLeftUnderABackupName) {
    // Large enough for the copy to take several writes; the kill comes at the second.
    const std::string old(3 << 20, 'o');
    writeFile("t.txt", old);
    const int status = inChild([] {
        // With linking refused as across file systems, the backup has to be made by copying. Both
        // failures are armed in the child alone, so the parent must arm the link failure again for
        // its own save below.
        failure_injection::fail("link", EXDEV);  // the backup folder on another file system
        failure_injection::killAt("write", 1);
        replaceFileAtomically("t.txt", "new", withBackups());
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed: " << status;
    // The kill comes during the backup, before the table is replaced, so the table must still have
    // all 3 MiB of its old text.
    EXPECT_EQ(readFile("t.txt"), old);
    EXPECT_TRUE(backupsOfT().empty()) << "a torn copy under a backup's name";

    failure_injection::fail("link", EXDEV);
    const FileReplacement outcome = replaceFileAtomically("t.txt", "new", withBackups());
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(readFile(outcome.backup), old);
    // Exactly one name may remain, the finished backup: the later save also has to remove the
    // temporary that the killed copy left in the folder.
    EXPECT_EQ(namesIn(kBackupFolder).size(), 1u) << "the killed copy's temporary is left";
}

TEST_F(HostileFolderTest, ClockSteppedBackKeepsTheBackupJustMadeRemovesTheOldestAndSaysSo) {
    writeFile("t.txt", "version 0");
    failure_injection::shiftClock(3600);  // an hour ahead, then set right
    // Saving version n backs up version n - 1, so this loop fills the folder to its limit with
    // versions 0 to kBackupsKept - 1, all with names an hour ahead of the real time.
    for (int version = 1; version <= kBackupsKept; ++version) {
        ASSERT_TRUE(
            replaceFileAtomically("t.txt", "version " + std::to_string(version), withBackups()));
    }
    ASSERT_EQ(backupsOfT().size(), static_cast<std::size_t>(kBackupsKept));
    failure_injection::shiftClock(0);

    // These backups get names earlier than those already there, so removing the first name in
    // order would take the backup just made. Were kBackupsKept 3, the folder would hold versions
    // 0, 1 and 2; saving version 4 backs up 3 and must drop 0, leaving 1 (4 - 3) to 3 (4 - 1).
    for (int version = kBackupsKept + 1; version <= kBackupsKept + 2; ++version) {
        SCOPED_TRACE(version);
        const FileReplacement outcome =
            replaceFileAtomically("t.txt", "version " + std::to_string(version), withBackups());
        ASSERT_TRUE(outcome.ok());
        ASSERT_TRUE(exists(outcome.backup)) << "the backup just made was removed";
        EXPECT_EQ(readFile(outcome.backup), "version " + std::to_string(version - 1));
        const ReplacementNote* note = noteOf(outcome, NoteKind::ClockBehind);
        ASSERT_NE(note, nullptr);
        // The note points at the backup with the latest name, the one that shows the clock to be
        // behind.
        EXPECT_EQ(note->error.path, std::string("./") + kBackupFolder + "/" + backupsOfT().back());
        // Kept: the versions made last, the oldest removed whatever their names say.
        std::vector<std::string> kept;
        for (const std::string& name : backupsOfT()) {
            kept.push_back(readFile(std::string(kBackupFolder) + "/" + name));
        }
        // "version " has 8 characters, so substr(8) is the number. It is compared as a number
        // because as text "version 10" would come before "version 9".
        std::sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(8)) < std::stoi(b.substr(8));
        });
        ASSERT_EQ(kept.size(), static_cast<std::size_t>(kBackupsKept));
        EXPECT_EQ(kept.front(), "version " + std::to_string(version - kBackupsKept));
        EXPECT_EQ(kept.back(), "version " + std::to_string(version - 1));
    }
}

TEST_F(HostileFolderTest, RecoveryThatCannotBeWrittenLeavesNothingBehind) {
    struct Case {
        const char* call;
        int error;
    };
    // The failures hit successive stages: writing the bytes, bringing them to disk and giving the
    // file its final name. At each one a temporary may already exist that has to go.
    const Case cases[] = {{"write", ENOSPC}, {"write", EFBIG}, {"fsync", EIO}, {"rename", EIO}};
    writeFile("owners.txt", "table");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        failure_injection::fail(c.call, c.error);
        const FileReplacement outcome = writeRecovery("owners.txt", someCells());
        // Cleared before the checks, so that they look at the folder with calls that work again.
        failure_injection::clear();
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->call, c.call);
        EXPECT_EQ(outcome.error->error, c.error);
        EXPECT_FALSE(hasRecovery("owners.txt"));
        // The table must be the only entry, so neither a temporary nor a half-made recovery stays.
        // Each case also relies on this, as it starts from what the one before left.
        EXPECT_EQ(entries(), std::vector<std::string>{"owners.txt"});
    }
}

TEST_F(HostileFolderTest, ClerkOfASharedFolderSavesAfterAnotherClerksSaveWasKilled) {
    if (::geteuid() != 0) GTEST_SKIP() << "two clerks need two users, which only root can be";
    // Clerks need the execute bit to pass through to shared; they need not list or write this
    // folder.
    ASSERT_EQ(::chmod(".", 0711), 0);
    // Made with no permissions and opened by chmod only once the group is right. chmod also sets
    // the exact bits, which mkdir's mode would lose to the umask. In 02770 the leading 2 hands the
    // office group to new files, without which each clerk's files would get his own main group and
    // shut the other out.
    ASSERT_EQ(::mkdir("shared", 0), 0);
    ASSERT_EQ(::chown("shared", 0, kOffice), 0);
    ASSERT_EQ(::chmod("shared", 02770), 0);
    writeFile("shared/t.txt", "old");
    ASSERT_EQ(::chown("shared/t.txt", kClerkA, kOffice), 0);
    ASSERT_EQ(::chmod("shared/t.txt", 0660), 0);

    // Clerk A's save killed while it holds the lock, with its temporary written.
    const int killed = inChild([] {
        if (!becomeClerk(kClerkA)) return 3;
        failure_injection::killAt("rename", 0);
        replaceFileAtomically("shared/t.txt", "A's", withBackups());
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(killed)) << "clerk A's save was not killed: " << killed;
    // Checks made in the child do not reach the parent's test result, so the exit code carries the
    // answer: 3 for a failed change of user, 2 for an unexpected note, 1 for a failed save, 0 for
    // success. Notes are looked at first, so a failed save with an unexpected note ends as 2.
    const int saved = inChild([] {
        if (!becomeClerk(kClerkB)) return 3;
        ReplaceOptions options = withBackups();
        // No waiting at all: if the killed save's lock still counted as held, this save would fail
        // at once.
        options.lockWait = std::chrono::milliseconds(0);
        const FileReplacement outcome = replaceFileAtomically("shared/t.txt", "B's", options);
        if (!outcome.ok()) std::cerr << outcome.error->describe() << "\n";
        // A clerk may not give the file back to the clerk who had it: that alone is noted.
        for (const ReplacementNote& note : outcome.notes) {
            if (note.kind != NoteKind::OwnerNotKept) return 2;
        }
        return outcome.ok() ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(saved));
    EXPECT_EQ(WEXITSTATUS(saved), 0) << "clerk B could not save";
    EXPECT_EQ(readFile("shared/t.txt"), "B's");
    // Apart from the table and its backup folder nothing may remain, neither clerk A's temporary
    // nor a lock file.
    EXPECT_EQ(namesIn("shared"), (std::vector<std::string>{"backup", "t.txt"}));
}

TEST_F(HostileFolderTest, NewBackupFolderHasTheSharedFoldersGroupAndBitsWhateverTheUmask) {
    // Without root, a user can give a folder only to a group he belongs to, so his own group
    // stands in for the office.
    const gid_t group = ::geteuid() == 0 ? kOffice : ::getegid();
    ASSERT_EQ(::mkdir("shared", 0755), 0);
    ASSERT_EQ(::chown("shared", ::geteuid(), group), 0);
    ASSERT_EQ(::chmod("shared", 02775), 0);
    writeFile("shared/t.txt", "old");
    // A umask of 022 would turn a folder asked for as 02775 into 02755 and shut the group out of
    // writing; the check below wants the full 02775. The umask belongs to the whole process, so it
    // is put back before the first ASSERT can leave the test.
    const mode_t mask = ::umask(022);
    const FileReplacement outcome = replaceFileAtomically("shared/t.txt", "new", withBackups());
    ::umask(mask);
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.notes.empty());
    const struct stat backup = statusOf(std::string("shared/") + kBackupFolder);
    EXPECT_EQ(backup.st_mode & 07777, 02775u);
    EXPECT_EQ(backup.st_gid, group);
}

TEST_F(HostileFolderTest, SideFilePlantedUnderItsNameIsNotTakenForOursAndIsReplacedByOurOwn) {
    struct Case {
        const char* what;
        bool needsRoot;       // planted by another user, which only root can have done here
        const char* outside;  // the planted file's other name, if it has one
    };
    const Case cases[] = {
        {"another user's file", true, nullptr},
        {"a hard link to another user's file", true, "elsewhere/theirs"},
        {"a hard link to a file of ours", false, "elsewhere/ours"},
    };
    // 03777 lets anyone create names here, while the sticky bit lets only a file's owner, the
    // folder's owner or root remove or rename them. The test's user owns the folder and so can
    // replace what was planted.
    ASSERT_EQ(::chmod(".", 03777), 0);
    for (const SideFile& side : kSideFiles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(side.what) + " planted as " + c.what);
            if (c.needsRoot && ::geteuid() != 0) {
                std::cout << "not run without root: " << side.what << ", " << c.what << "\n";
                continue;
            }
            std::filesystem::remove_all("elsewhere");
            writeFile("owners.txt", "table");
            const std::string name = side.pathOf("owners.txt");
            std::filesystem::remove(name);
            // Made before planting and by the test's own process, as the recovery kind writes and
            // removes a scratch file of its own.
            const std::string bytes = side.wellFormed();
            const auto plant = [&] {
                if (c.outside == nullptr) {
                    writeFile(name, bytes);
                    return readFile(name) == bytes;
                }
                writeFile(c.outside, bytes);
                return ::link(c.outside, name.c_str()) == 0;
            };
            if (c.outside != nullptr) {
                ASSERT_EQ(::mkdir("elsewhere", 0700), 0);
                ASSERT_EQ(::chmod("elsewhere", 0777), 0);  // whatever the umask
            }
            ASSERT_TRUE(c.needsRoot ? plantedBy(plant) : plant());
            const struct stat before = statusOf(name);
            ASSERT_EQ(readFile(name), bytes);

            // The planted bytes are well formed, so refusing them must rest on whose file it is or
            // how many names it has, not on its contents. In the last case the owner is ours, so a
            // check of the owner alone would let it through.
            EXPECT_FALSE(side.offered("owners.txt"));
            EXPECT_FALSE(side.read("owners.txt"));

            ASSERT_TRUE(side.write("owners.txt"));
            const struct stat made = statusOf(name);
            // The contents could not tell: the planted recovery file is made from the same cells
            // as our own. A different inode shows that a new file took the name.
            EXPECT_NE(made.st_ino, before.st_ino) << "the planted file was written to";
            EXPECT_EQ(made.st_uid, ::geteuid());
            EXPECT_EQ(made.st_mode & 07777, 0600u);
            EXPECT_EQ(made.st_nlink, 1u);
            EXPECT_TRUE(side.offered("owners.txt"));
            EXPECT_TRUE(side.read("owners.txt"));
            if (c.outside != nullptr) {
                // The planted file lives on under its other name, so bytes, owner and mode can be
                // compared there with what they were before our write.
                const struct stat after = statusOf(c.outside);
                EXPECT_EQ(readFile(c.outside), bytes);
                EXPECT_EQ(after.st_uid, before.st_uid);
                EXPECT_EQ(after.st_mode, before.st_mode);
            }
        }
    }
}

TEST_F(HostileFolderTest, SideFilesOfATableNameLinkedToAnotherUsersFileAreOursAndPrivate) {
    // A folder anyone may write, whose group new files take, as shared folders are.
    ASSERT_EQ(::chmod(".", 03777), 0);
    ASSERT_EQ(::mkdir("elsewhere", 0700), 0);
    ASSERT_EQ(::chmod("elsewhere", 0777), 0);
    const auto theirs = [] {
        // The table's mode is set to 0644, which must not be passed on to the side files. Without
        // root this file belongs to the test's own user, and the check for 0600 is then the one
        // that tells.
        writeFile("elsewhere/theirs.txt", "someone else's table");
        return ::chmod("elsewhere/theirs.txt", 0644) == 0;
    };
    ASSERT_TRUE(plantedBy(theirs));
    const struct stat before = statusOf("elsewhere/theirs.txt");
    const struct {
        const char* what;
        int (*plant)();
    } cases[] = {
        {"a hard link", [] { return ::link("elsewhere/theirs.txt", "owners.txt"); }},
        {"a symbolic link", [] { return ::symlink("elsewhere/theirs.txt", "owners.txt"); }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("owners.txt");
        ASSERT_TRUE(plantedBy([&] { return c.plant() == 0; })) << c.what;
        for (const SideFile& side : kSideFiles) {
            SCOPED_TRACE(std::string(side.what) + " beside " + c.what);
            // The round before left a side file of ours under this name; removing it makes each
            // round create its own beside the newly planted table name.
            std::filesystem::remove(side.pathOf("owners.txt"));
            ASSERT_TRUE(side.write("owners.txt"));
            const struct stat made = statusOf(side.pathOf("owners.txt"));
            EXPECT_EQ(made.st_uid, ::geteuid());
            EXPECT_EQ(made.st_mode & 07777, 0600u);
            EXPECT_TRUE(side.read("owners.txt"));
        }
    }
    // Writing side files beside a name that leads here must leave the other user's table as it
    // was, in bytes, owner and mode.
    const struct stat after = statusOf("elsewhere/theirs.txt");
    EXPECT_EQ(readFile("elsewhere/theirs.txt"), "someone else's table");
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

}  // namespace
