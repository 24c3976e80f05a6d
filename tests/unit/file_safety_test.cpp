// What a replacement does to the files around it: the folder's lock, the check against what
// was loaded, backups, links, owners, and failures of its system calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FileChecks.h"
#include "WorkDir.h"
#include "storage/AtomicFile.h"
#include "storage/Backup.h"
#include "storage/FailureInjection.h"
#include "storage/FolderLock.h"
#include "storage/RecordStream.h"
#include "storage/RowChunksTesting.h"
#include "storage/TableProtocol.h"
#include "storage/TableRow.h"
#include "tables/categories.h"

namespace {

using Refusal = FileReplacement::Refusal;
using NoteKind = ReplacementNote::Kind;

// Stops at the first note of this kind and ignores the error it carries, so a caller need not know
// how many other notes the replacement made.
bool hasNote(const FileReplacement& outcome, NoteKind kind) {
    for (const ReplacementNote& note : outcome.notes) {
        if (note.kind == kind) return true;
    }
    return false;
}

class FileSafetyTest : public WorkDirTest {
  protected:
    // Injected failures outlive a test body that an ASSERT left early, or that never clears them
    // itself. They are cleared first, so that neither the base class's clean-up nor the next test
    // meets them.
    void TearDown() override {
        failure_injection::clear();
        WorkDirTest::TearDown();
    }
    // The backups in folder's backup folder, oldest first.
    static std::vector<std::string> backups(const std::string& folder = ".") {
        std::vector<std::string> names;
        const std::filesystem::path dir = std::filesystem::path(folder) / kBackupFolder;
        // directory_iterator throws on a missing folder, and a replacement without a backup may
        // never have made one, so a missing folder counts as no backups.
        if (!std::filesystem::exists(dir)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        // The directory gives its entries in no fixed order. Backup names end in a stamp of fixed
        // width, such as 20200101T000000.000000Z, so for one table the order of names is the order
        // of age.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileSafetyTest, FailedCallLeavesTheOldFileNoTemporaryNoBackupAndNamesTheCall) {
    struct Case {
        const char* call;
        int error;
    };
    // The cases stop the replacement at different steps, up to the rename that would put the new
    // file in place. "write" comes twice because the error number must reach the caller as it was,
    // not just the name of the call.
    const Case cases[] = {{"open", EACCES}, {"mkostemp", EMFILE}, {"write", ENOSPC}, {"write", EIO},
                          {"fsync", EIO},   {"fchmod", EPERM},    {"rename", EXDEV}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::strerror(c.error));
        // Each case starts without the folder, so a backup found below can only come from this
        // case.
        std::filesystem::remove_all(kBackupFolder);
        writeFile("t.txt", "old content that must survive");
        failure_injection::fail(c.call, c.error);
        const FileReplacement outcome = replaceFileAtomically("t.txt", "new", withBackups());
        failure_injection::clear();
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->call, c.call);
        EXPECT_EQ(outcome.error->error, c.error);
        EXPECT_EQ(readFile("t.txt"), "old content that must survive");
        EXPECT_TRUE(outcome.backup.empty());
        // When the rename fails, a backup may already have been made; it must be taken away again,
        // since the old version is still the current one.
        EXPECT_TRUE(backups().empty()) << "a backup of the version that still stands";
        for (const std::string& name : entries()) {
            // An empty backup folder may stay behind; a temporary or a lock file may not.
            EXPECT_TRUE(name == "t.txt" || name == kBackupFolder) << "left behind: " << name;
        }
    }
}

TEST_F(FileSafetyTest, FullFileSystemIsReportedAndTheOldFileKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    std::filesystem::create_directory("small");
    // The file system holds 65536 bytes, so the 20000 old bytes fit but the 100000 new ones
    // cannot, even if the old file were not there. The write then fails with a real ENOSPC instead
    // of an injected one.
    if (::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    }
    const std::string old(20000, 'o');
    writeFile("small/t.txt", old);
    const FileReplacement outcome =
        replaceFileAtomically("small/t.txt", std::string(100000, 'n'), withBackups());
    // What the checks need is gathered while the file system is still mounted. The assertions come
    // after the unmounting, because a failed ASSERT returns at once and would leave the mount
    // behind.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("small")) {
        left.push_back(entry.path().filename().string());
    }
    const std::string now = readFile("small/t.txt");
    ::umount2("small", MNT_DETACH);

    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->call, "write");
    EXPECT_EQ(outcome.error->error, ENOSPC);
    EXPECT_EQ(now, old);
    for (const std::string& name : left) {
        EXPECT_TRUE(name == "t.txt" || name == kBackupFolder) << "left behind: " << name;
    }
}

TEST_F(FileSafetyTest, FileSizeLimitFailsTheWriteWithEFBIGAndTheProcessLives) {
    // A write past the limit also raises SIGXFSZ, whose default action ends the process. Only with
    // that signal ignored does the write return EFBIG.
    ignoreFileSizeSignal();
    writeFile("t.txt", "old");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so a process without
    // privileges can raise the soft one again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The first write can be cut short at 1000 of the 5000 bytes without reporting an error; the
    // error comes when the rest is tried. A writer that took the short count for success would
    // replace the file with a truncated one.
    const FileReplacement outcome = replaceFileAtomically("t.txt", std::string(5000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit holds for the whole process, so it is put back before any assertion can leave the
    // function.
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->call, "write");
    EXPECT_EQ(outcome.error->error, EFBIG);
    EXPECT_EQ(readFile("t.txt"), "old");
}

TEST_F(FileSafetyTest, FifoDirectoryOrDeviceUnderATableNameIsNeitherReadNorReplaced) {
    enum Kind { Fifo, Directory, LinkToDevice };
    // The three kinds go wrong in different ways when opened like a table: a fifo blocks until a
    // writer comes, a directory cannot be read as bytes, and /dev/zero never ends.
    for (const Kind kind : {Fifo, Directory, LinkToDevice}) {
        SCOPED_TRACE(kind);
        // All three calls return 0 on success, so one assertion serves for whichever is chosen.
        ASSERT_EQ(kind == Fifo        ? ::mkfifo("categories.txt", 0644)
                  : kind == Directory ? ::mkdir("categories.txt", 0755)
                                      : ::symlink("/dev/zero", "categories.txt"),
                  0);
        // Waiting for a writer that never comes would hang here: the alarm ends the test.
        ::alarm(10);
        TStringGrid grid = gridFor<CategoryTable>();
        loadCategories(grid);
        // Loading ends as it does for a missing file: just the one row for input.
        EXPECT_EQ(grid.RowCount(), 1);
        RecordStream in;
        EXPECT_FALSE(in.open("categories.txt"));
        EXPECT_TRUE(in.notRegularFile());
        EXPECT_FALSE(isReadableFile("categories.txt"));

        const FileReplacement outcome = replaceFileAtomically("categories.txt", "K\n<br/>\n");
        EXPECT_EQ(outcome.refusal, Refusal::NotRegularFile);
        ASSERT_TRUE(outcome.error.has_value());
        // The refusal is the same for all three; the error number still sets a directory apart
        // from a fifo or a device.
        EXPECT_EQ(outcome.error->error, kind == Directory ? EISDIR : ENODEV);
        // A key gives the grid a row worth saving, so the false below comes from the file and not
        // from an empty table.
        grid.setCells(0, 0, "K1");
        EXPECT_FALSE(saveCategories(grid));
        ::alarm(0);
        const struct stat info = statusOf("categories.txt");
        // The link itself must still be there, so the status has to be that of the name and not of
        // what it points to.
        EXPECT_TRUE(kind == Fifo        ? S_ISFIFO(info.st_mode)
                    : kind == Directory ? S_ISDIR(info.st_mode)
                                        : S_ISLNK(info.st_mode));
        // This removes the link and not /dev/zero, and it can remove the directory only because
        // nothing was put into it.
        std::filesystem::remove("categories.txt");
        EXPECT_EQ(entries(), std::vector<std::string>{}) << "nothing made beside it";
    }
}

TEST_F(FileSafetyTest, SaveThroughASymlinkReplacesItsTargetAndKeepsTheLink) {
    std::filesystem::create_directories("data");
    std::filesystem::create_directories("links");
    struct Case {
        const char* link;
        const char* pointsTo;
    };
    const Case cases[] = {{"t.txt", "data/t.txt"},
                          {"links/t.txt", "../data/t.txt"},
                          {"links/chain.txt", "t.txt"}};  // to the first link, in links/
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        writeFile("data/t.txt", "old");
        // On the first run there is nothing to remove, which is no error here; symlink, however,
        // would fail on a name that is already taken.
        std::filesystem::remove(c.link);
        ASSERT_EQ(::symlink(c.pointsTo, c.link), 0);
        const FileReplacement outcome =
            replaceFileAtomically(c.link, std::string("new via ") + c.link, withBackups());
        ASSERT_TRUE(outcome.ok()) << (outcome.error ? outcome.error->describe() : "");
        // Renaming the new file onto the link's own name would turn the link into a regular file
        // and leave data/t.txt with its old content.
        EXPECT_TRUE(S_ISLNK(statusOf(c.link).st_mode));
        EXPECT_EQ(readFile("data/t.txt"), std::string("new via ") + c.link);
        EXPECT_EQ(readFile(outcome.backup), "old");
    }
    // Backups and temporaries belong to the target's folder.
    EXPECT_EQ(backups("data").size(), 3u);
    EXPECT_FALSE(exists(kBackupFolder));
    EXPECT_FALSE(exists(std::string("links/") + kBackupFolder));
    for (const auto& entry : std::filesystem::directory_iterator("data")) {
        // A leading dot is taken as the mark of a temporary. The backup folder stands in data as
        // well and passes, so its own name must not begin with one.
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

TEST_F(FileSafetyTest, FileOfAnotherOwnerKeepsOwnerAndBitsAndSoDoItsBackups) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    // Hard-linked backups are the old file itself; copied ones must be given owner and bits.
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied backup" : "linked backup");
        writeFile("t.txt", "a user's table");
        ASSERT_EQ(::chown("t.txt", 1234, 1234), 0);
        ASSERT_EQ(::chmod("t.txt", 0600), 0);
        // The failed link, as between two file systems, forces the backup to be made by copying.
        if (copied) failure_injection::fail("link", EXDEV);
        const FileReplacement outcome =
            replaceFileAtomically("t.txt", "saved by root", withBackups());
        failure_injection::clear();
        ASSERT_TRUE(outcome.ok());
        // Root may set the owner, so nothing is left to report; a note here would mean that owner
        // or bits were given up.
        EXPECT_TRUE(outcome.notes.empty());
        for (const std::string& file : {std::string("t.txt"), outcome.backup}) {
            const struct stat info = statusOf(file);
            EXPECT_EQ(info.st_uid, 1234u) << file;
            EXPECT_EQ(info.st_gid, 1234u) << file;
            // The mask drops the file type and keeps the permission bits together with
            // set-user-ID, set-group-ID and sticky.
            EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
        }
        EXPECT_EQ(readFile(outcome.backup), "a user's table");
    }
}

TEST_F(FileSafetyTest, OwnerThatMayNotBeSetIsNotedAndTheSaveDone) {
    writeFile("t.txt", "old");
    struct stat info = statusOf("t.txt");
    // Root gives the file away so that the replacement has an owner to restore and must call
    // fchown. Any other user already owns both files, and the injected failure is then never met.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown("t.txt", 1234, 1234), 0);
        info = statusOf("t.txt");
    }
    // As another user the saver would be refused; here the refusal is injected.
    failure_injection::fail("fchown", EPERM);
    const FileReplacement outcome = replaceFileAtomically("t.txt", "new");
    failure_injection::clear();
    // Losing the owner is no reason to lose the user's data: the save counts as done and the loss
    // is told in a note.
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(readFile("t.txt"), "new");
    if (::geteuid() == 0) {
        ASSERT_EQ(outcome.notes.size(), 1u);
        EXPECT_EQ(outcome.notes[0].kind, NoteKind::OwnerNotKept);
        EXPECT_EQ(outcome.notes[0].error.call, "fchown");
        EXPECT_EQ(outcome.notes[0].error.error, EPERM);
    } else {
        EXPECT_TRUE(outcome.notes.empty()) << "the saver's own file needs no change of owner";
    }
}

TEST_F(FileSafetyTest, BackupsOfAPrivateFileArePrivateWhetherLinkedOrCopied) {
    // Fixes the width of the tables' folder, which the last check compares the backup folder with.
    ASSERT_EQ(::chmod(".", 0755), 0);
    // With no mask, a file made with mode 0666 really gets 0666, so a backup whose bits were not
    // set explicitly would show here. The mask belongs to the whole process and is put back after
    // the loop.
    const mode_t mask = ::umask(0);  // the widest new files would get
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied" : "linked");
        writeFile("t.txt", "private");
        ASSERT_EQ(::chmod("t.txt", 0600), 0);
        if (copied) failure_injection::fail("link", EPERM);
        // Taken before the save, because afterwards t.txt is another inode. A linked backup keeps
        // this number, a copied one has its own.
        const ino_t replaced = statusOf("t.txt").st_ino;
        const FileReplacement outcome = replaceFileAtomically("t.txt", "new", withBackups());
        failure_injection::clear();
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(statusOf(outcome.backup).st_ino == replaced, !copied);
        EXPECT_EQ(statusOf(outcome.backup).st_mode & 07777, 0600u);
        // The old inode loses the name t.txt at the rename and keeps only the backup's name. A
        // count of 2 would mean that the backup shares its inode with another name, so that
        // writing through one would change the other.
        EXPECT_EQ(statusOf(outcome.backup).st_nlink, 1u) << "a second name of the new file";
        EXPECT_EQ(readFile(outcome.backup), "private");
    }
    ::umask(mask);
    // The folder is no wider than the tables' folder.
    EXPECT_EQ(statusOf(kBackupFolder).st_mode & 0777 & ~0755u, 0u);
}

TEST_F(FileSafetyTest, ElevenSavesKeepTheTenNewestReplacedVersions) {
    ASSERT_TRUE(replaceFileAtomically("t.txt", "version 0", withBackups()));
    EXPECT_FALSE(exists(kBackupFolder)) << "a missing file has no version to keep";
    ASSERT_TRUE(replaceFileAtomically("t.txt", "version 1"));
    EXPECT_FALSE(exists(kBackupFolder)) << "backups are made only when asked for";
    // The folder is filled by hand with names the clean-up must leave alone. t.txt.old begins like
    // a backup of t.txt but has no stamp; the one for u.txt has a stamp older than any made here,
    // so it would go first if the table's name were not looked at.
    std::filesystem::create_directory(kBackupFolder);
    writeFile(std::string(kBackupFolder) + "/notes.txt", "mine");
    writeFile(std::string(kBackupFolder) + "/t.txt.old", "mine");
    writeFile(std::string(kBackupFolder) + "/u.txt.20200101T000000.000000Z", "another table");
    // Saves 2 to 12 are eleven, and each backs up the version before it: 1 to 11. Ten may stay, so
    // version 1 goes and 2 to 11 remain.
    for (int version = 2; version <= 12; ++version) {
        const FileReplacement outcome =
            replaceFileAtomically("t.txt", "version " + std::to_string(version), withBackups());
        ASSERT_TRUE(outcome.ok());
        // Read at once, since a later save may drop this backup.
        EXPECT_EQ(readFile(outcome.backup), "version " + std::to_string(version - 1));
    }
    std::vector<std::string> kept;
    for (const std::string& name : backups()) {
        // rfind with position 0 tests for a prefix. The 2 is the first digit of the stamp's year
        // and keeps t.txt.old out of the count.
        if (name.rfind("t.txt.2", 0) == 0) kept.push_back(name);
    }
    ASSERT_EQ(kept.size(), 10u);
    // In name order, the versions in the order they were replaced: 1 was dropped.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // The first name kept belongs to version 2, hence i + 2: the last, at i = 9, holds version
        // 11.
        EXPECT_EQ(readFile(std::string(kBackupFolder) + "/" + kept[i]),
                  "version " + std::to_string(i + 2));
    }
    for (const char* other : {"notes.txt", "t.txt.old", "u.txt.20200101T000000.000000Z"}) {
        EXPECT_TRUE(exists(std::string(kBackupFolder) + "/" + other)) << other;
    }
}

TEST_F(FileSafetyTest, BackupThatCannotBeMadeIsNotedAndTheSaveDone) {
    writeFile("t.txt", "old");
    // A regular file takes the folder's name, so nothing can be created beneath it and the system
    // answers ENOTDIR.
    writeFile(kBackupFolder, "a file where the folder should be");
    const FileReplacement outcome = replaceFileAtomically("t.txt", "new", withBackups());
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(readFile("t.txt"), "new");
    // An empty path tells the caller that there is no backup, so it must be checked before it is
    // used as a file name.
    EXPECT_TRUE(outcome.backup.empty());
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_EQ(outcome.notes[0].kind, NoteKind::BackupNotMade);
    EXPECT_EQ(outcome.notes[0].error.error, ENOTDIR);
}

// A child process that holds the folder's lock until the test closes the pipe it waits on.
class LockHolder {
  public:
    LockHolder() {
        int ready[2];
        int release[2];
        // Without pipes there is no child; held() stays false and the test stops at its first
        // assertion.
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            ::close(release[1]);
            {
                // The lock lives in this inner block because _exit runs no destructors: it has to
                // be released by the end of the block, before the child ends.
                FolderLock lock(".", std::chrono::milliseconds(0));
                const char byte = lock.held() ? 'y' : 'n';
                // If the parent cannot be told, there is no point in holding on, so the child
                // ends.
                if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
                char ignored;
                // read returns 0 once no process has the writing end open. The child must close
                // its own copy before this, or it would keep the pipe open itself and wait
                // forever.
                while (::read(release[0], &ignored, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char byte = 0;
        // Blocks until the child has tried the lock. If fork failed or the child died early, no
        // writing end is left open, read returns 0 and held_ is false.
        held_ = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
        ::close(ready[0]);
    }
    // Also lets go when a failed ASSERT leaves the test early. After an explicit let() this does
    // nothing, as both members are then -1.
    ~LockHolder() { let(); }
    bool held() const { return held_; }
    // Closing must come before waiting: the child ends only when the pipe closes, so the other
    // order would hang. Once waitpid returns the child is gone, and its lock with it.
    void let() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    // -1 stands for no child to wait for, whether fork failed or let() has already run.
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

TEST_F(FileSafetyTest, SaveWhileAnotherProcessHoldsTheLockWaitsThenRefuses) {
    writeFile("t.txt", "old");
    LockHolder holder;
    ASSERT_TRUE(holder.held());
    ReplaceOptions options;
    options.lockWait = std::chrono::milliseconds(300);
    const auto before = std::chrono::steady_clock::now();
    const FileReplacement refused = replaceFileAtomically("t.txt", "new", options);
    // A save that gave up at the first busy answer would return too early. The steady clock is not
    // moved by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - before, options.lockWait);
    EXPECT_EQ(refused.refusal, Refusal::Locked);
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->call, "flock");
    EXPECT_EQ(readFile("t.txt"), "old");

    // From here the lock is surely free, so the same options that were refused must now succeed.
    holder.let();
    EXPECT_TRUE(replaceFileAtomically("t.txt", "new", options));
    EXPECT_EQ(readFile("t.txt"), "new");
    EXPECT_FALSE(exists(FolderLock::kLockFileName));
}

TEST_F(FileSafetyTest, LockFileOfAKilledSaveIsTakenOverAndRemoved) {
    // The file alone means nothing: the kernel drops a flock when the process holding it ends, so
    // a leftover file has no owner.
    writeFile(FolderLock::kLockFileName, "");
    ReplaceOptions options;
    // No waiting is allowed, so the lock has to be got at the first try.
    options.lockWait = std::chrono::milliseconds(0);
    EXPECT_TRUE(replaceFileAtomically("t.txt", "new", options));
    EXPECT_EQ(entries(), std::vector<std::string>{"t.txt"});
}

TEST_F(FileSafetyTest, FileSystemWithoutLocksSavesAndSaysSo) {
    // ENOLCK means that locking does not work here, not that somebody else holds the lock. The
    // save therefore goes on and adds a note, where a busy lock would have refused it.
    failure_injection::fail("flock", ENOLCK);
    const FileReplacement outcome = replaceFileAtomically("t.txt", "new");
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(hasNote(outcome, NoteKind::LockNotTaken));
    EXPECT_EQ(readFile("t.txt"), "new");
}

// Reads the words of path and appends tag, retrying while another process changed the file
// between the reading and the save. Returns false on any other outcome.
bool appendWord(const std::string& path, const std::string& tag) {
    for (;;) {
        RecordStream in;
        std::string text;
        // If the file cannot be opened this keeps its default value, which stands for a missing
        // file, and the save is then refused if one has appeared.
        FileIdentity loaded;
        if (in.open(path)) {
            loaded = in.identity();
            std::string word;
            while (in.extractWord(word)) text += word + "\n";
        }
        ReplaceOptions options;
        // Only a pointer is handed over, so loaded must live until the replacement returns.
        options.expected = &loaded;
        // Long enough for the other processes to take their turns; a lock that stays busy is no
        // reason to retry and ends in false.
        options.lockWait = std::chrono::seconds(10);
        // The check against loaded has to happen under the folder's lock. Made before it, another
        // save could slip in between check and rename and be lost.
        const FileReplacement outcome = replaceFileAtomically(path, text + tag + "\n", options);
        if (outcome.ok()) return true;
        if (outcome.refusal != Refusal::ChangedOnDisk) return false;
    }
}

TEST_F(FileSafetyTest, ProcessesAppendingThroughLoadAndSaveLoseNothing) {
    constexpr int kWords = 40;
    writeFile("t.txt", "start\n");
    std::vector<pid_t> children;
    for (const char* who : {"a", "b", "c"}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (int i = 0; i < kWords; ++i) {
                // _exit leaves the child at once, so it never runs the rest of the test program;
                // the parent sees a failure only by the exit status.
                if (!appendWord("t.txt", who + std::to_string(i))) ::_exit(1);
            }
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RecordStream in;
    ASSERT_TRUE(in.open("t.txt"));
    std::set<std::string> words;
    std::string word;
    int count = 0;
    while (in.extractWord(word)) {
        words.insert(word);
        ++count;
    }
    // The starting word and 3 times 40 tags make 121. The count shows lost words; the set below
    // shows a word written twice, which could hide a lost one: 121 words read but only 120
    // different.
    EXPECT_EQ(count, 1 + 3 * kWords);
    EXPECT_EQ(words.size(), static_cast<std::size_t>(1 + 3 * kWords));
}

TEST_F(FileSafetyTest, FileChangedSinceItWasLoadedIsNotWrittenOver) {
    struct Case {
        // refused is the expected answer both of the check alone and of the save. apply is a plain
        // function pointer, so the lambdas may capture nothing.
        const char* change;
        bool refused;
        void (*apply)();
    };
    // The changed content has the same 10 bytes in length as the loaded one, so size alone cannot
    // tell it. The last two cases change the time or the file itself but not the bytes, and must
    // not stop a save.
    const Case cases[] = {
        {"appended", true, [] { writeFile("t.txt", "K1 loaded\nK2 appended\n"); }},
        {"one byte changed", true, [] { writeFile("t.txt", "K1 LOADED\n"); }},
        {"removed", true, [] { std::filesystem::remove("t.txt"); }},
        {"touched", false,
         [] {
             // UTIME_OMIT leaves the access time alone. The modification time is moved 100 seconds
             // ahead so that it surely differs from the one loaded.
             const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 100, 0}};
             ::utimensat(AT_FDCWD, "t.txt", later, 0);
         }},
        {"written again, same bytes", false,
         [] {
             std::filesystem::remove("t.txt");
             writeFile("t.txt", "K1 loaded\n");
         }},
    };
    // Told by the hash of the bytes loaded, and by those bytes themselves where they are kept.
    for (const bool bytesKept : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.change) + (bytesKept ? ", bytes kept" : ""));
            writeFile("t.txt", "K1 loaded\n");
            RecordStream in;
            ASSERT_TRUE(in.open("t.txt"));
            const FileIdentity loaded = in.identity();
            const std::shared_ptr<const std::string> bytes = in.sharedBytes();
            // A borrowed pointer: bytes keeps the string alive until the save below is done. A
            // null pointer leaves only the identity to compare with.
            const std::string* kept = bytesKept ? bytes.get() : nullptr;
            c.apply();
            // "(none)" stands for a missing file, so the comparison after the save also shows that
            // a removed file was not made again.
            const std::string before = exists("t.txt") ? readFile("t.txt") : "(none)";
            EXPECT_EQ(fileChangedSince(loaded, "t.txt", kept), c.refused);
            ReplaceOptions options;
            options.expected = &loaded;
            options.expectedBytes = kept;
            const FileReplacement outcome = replaceFileAtomically("t.txt", "saved\n", options);
            EXPECT_EQ(outcome.refusal, c.refused ? Refusal::ChangedOnDisk : Refusal::None);
            EXPECT_EQ(exists("t.txt") ? readFile("t.txt") : "(none)",
                      c.refused ? before : "saved\n");
        }
    }
    // A file that was missing when the table was loaded.
    std::filesystem::remove("t.txt");
    // An identity never filled by a load stands for a file that was not there.
    const FileIdentity missing;
    ReplaceOptions options;
    options.expected = &missing;
    writeFile("t.txt", "made meanwhile\n");
    EXPECT_EQ(replaceFileAtomically("t.txt", "saved\n", options).refusal, Refusal::ChangedOnDisk);
    std::filesystem::remove("t.txt");
    EXPECT_TRUE(replaceFileAtomically("t.txt", "saved\n", options));
}

// A file large enough to be compared on several threads, a piece each: a byte changed in any
// piece, its size and modification time kept, is told from the bytes kept.
TEST_F(FileSafetyTest, LargeFileChangedInOneByteIsToldByTheBytesKept) {
    // 24 MiB and 12345 bytes more, 25178169 in all, so that the size is no round multiple of a
    // piece.
    constexpr std::size_t kBytes = (std::size_t{24} << 20) + 12345;
    std::string text(kBytes, 'x');
    // A letter every 4099 bytes breaks up the run of x, so that parts of the file are not all
    // alike. No '#' occurs, so the change below always alters a byte.
    for (std::size_t i = 0; i < kBytes; i += 4099) text[i] = static_cast<char>('a' + i % 26);
    writeFile("t.txt", text);
    RecordStream in;
    ASSERT_TRUE(in.open("t.txt"));
    const FileIdentity loaded = in.identity();
    const std::shared_ptr<const std::string> bytes = in.sharedBytes();
    EXPECT_FALSE(fileChangedSince(loaded, "t.txt", bytes.get()));
    // The first byte, the one at 1 MiB, the middle and the last one: the ends are where a wrongly
    // cut range would miss a byte.
    for (const std::size_t at : {std::size_t{0}, std::size_t{1} << 20, kBytes / 2, kBytes - 1}) {
        SCOPED_TRACE(at);
        std::string changed = text;
        changed[at] = '#';
        writeFile("t.txt", changed);
        // Nanoseconds are split into seconds and rest: 1500000003 becomes 1 and 500000003. With
        // time and size as loaded, nothing but the bytes can give the change away.
        const timespec same[2] = {{0, UTIME_OMIT},
                                  {loaded.modifiedNs / 1'000'000'000,
                                   static_cast<long>(loaded.modifiedNs % 1'000'000'000)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, "t.txt", same, 0), 0);
        EXPECT_TRUE(fileChangedSince(loaded, "t.txt", bytes.get()));
        writeFile("t.txt", text);
        // The original bytes are back under a new modification time, and this must count as
        // unchanged.
        EXPECT_FALSE(fileChangedSince(loaded, "t.txt", bytes.get()));
    }
}

// A replacement whose content is made while it is written: the pieces in order, or nothing
// at all when making them fails, or when the replacement is refused before.
TEST_F(FileSafetyTest, ContentMadeWhileWrittenIsWrittenInOrderOrNotAtAll) {
    writeFile("t.txt", "old content\n");
    const FileReplacement written = replaceFileWriting(
        "t.txt",
        [](const std::function<bool(std::string_view)>& write) {
            // The empty piece must be accepted like the others: false would tell the maker that
            // the writing has failed.
            for (const char* piece : {"one ", "two ", "", "three\n"}) EXPECT_TRUE(write(piece));
        },
        withBackups());
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(readFile("t.txt"), "one two three\n");
    EXPECT_EQ(readFile(written.backup), "old content\n");

    // Removes the backup of the first replacement, so that the check below sees only what the
    // stopped one leaves.
    std::filesystem::remove_all(kBackupFolder);
    // The maker's exception must reach the caller, but only after the temporary with "half of it"
    // has been removed.
    EXPECT_THROW(replaceFileWriting(
                     "t.txt",
                     [](const std::function<bool(std::string_view)>& write) {
                         write("half of it");
                         throw std::runtime_error("stopped");
                     },
                     withBackups()),
                 std::runtime_error);
    EXPECT_EQ(readFile("t.txt"), "one two three\n");
    EXPECT_TRUE(backups().empty()) << "a backup of the version that still stands";
    for (const std::string& name : entries()) {
        EXPECT_TRUE(name == "t.txt" || name == kBackupFolder) << "left behind: " << name;
    }

    // A write that fails takes nothing after it, and the file stays.
    failure_injection::failAfter("write", ENOSPC, 1);
    std::vector<bool> taken;
    const FileReplacement failed = replaceFileWriting(
        "t.txt",
        [&](const std::function<bool(std::string_view)>& write) {
            // The maker goes on after the failure here to show that later pieces are refused too;
            // accepting "c" after losing "b" would leave a gap in the content.
            for (const char* piece : {"a", "b", "c"}) taken.push_back(write(piece));
        },
        {});
    failure_injection::clear();
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.error->call, "write");
    EXPECT_EQ(taken, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(readFile("t.txt"), "one two three\n");

    // t.txt exists, so expecting a missing file is sure to be refused. The maker must then not be
    // called at all, as its work would be wasted.
    const FileIdentity missing;
    ReplaceOptions options;
    options.expected = &missing;
    bool called = false;
    const FileReplacement refused = replaceFileWriting(
        "t.txt", [&](const std::function<bool(std::string_view)>&) { called = true; }, options);
    EXPECT_EQ(refused.refusal, Refusal::ChangedOnDisk);
    EXPECT_FALSE(called);
    EXPECT_EQ(readFile("t.txt"), "one two three\n");
}

// A table's rows formatted on several threads and written as they come: a write that fails
// part way leaves the old file and no temporary, and tells the same rows as a save that goes
// through.
TEST_F(FileSafetyTest, SaveWrittenInPiecesThatFailsPartWayLeavesTheOldFile) {
    const std::string old = "OLD\n<br/>\nold category\n<br/>\n";
    writeFile(CategoryTable::kFile, old);
    TStringGrid grid = gridFor<CategoryTable>();
    grid.setRowCount(40);
    for (int row = 0; row < grid.RowCount(); ++row) {
        // Leaves out rows 3, 10, 17, 24, 31 and 38, so 34 of the 40 are written and the gaps are
        // spread over the table.
        if (row % 7 == 3) continue;  // a blank key: left out
        grid.setCells(CategoryTable::Id, row, AnsiString("K" + std::to_string(row)));
        grid.setCells(1, row, AnsiString("category " + std::to_string(row)));
    }
    // Stays alive to the end of the test, so the failed save and the good one run under the same
    // setting and can be compared.
    const SmallRowChunks small(3);
    // Two writes succeed first, so the failure comes while rows are still being written.
    failure_injection::failAfter("write", ENOSPC, 2);
    const SaveOutcome failed = saveTableOutcome<CategoryTable>(grid);
    failure_injection::clear();
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.error->call, "write");
    EXPECT_EQ(readFile(CategoryTable::kFile), old);
    for (const std::string& name : entries()) {
        EXPECT_TRUE(name == CategoryTable::kFile || name == kBackupFolder) << "left behind: " << name;
    }
    // The same grid saved without a failure gives the numbers that the failed save is measured
    // against.
    const SaveOutcome saved = saveTableOutcome<CategoryTable>(grid);
    ASSERT_TRUE(saved.ok());
    // The failed save must still report on the whole table, not just on the rows before the
    // failure, so that the user is told of every row left out.
    EXPECT_EQ(failed.rowsWritten, saved.rowsWritten);
    ASSERT_EQ(failed.leftOut.size(), saved.leftOut.size());
    for (std::size_t i = 0; i < saved.leftOut.size(); ++i) {
        EXPECT_EQ(failed.leftOut[i].row, saved.leftOut[i].row);
    }
    // The bytes returned with the outcome must be those in the file.
    EXPECT_EQ(readFile(CategoryTable::kFile), *saved.bytes);
}

}  // namespace
