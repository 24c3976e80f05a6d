// Behaviours of the savers that a single changed line would break unseen by the other tests:
// each test here was seen to fail against such a change. The bits a replacement keeps, the
// lock a refused target never waits for, what tells two versions of a file apart, the mode of
// a copied backup, the lock's default wait, and copied backups cut off by kills.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileChecks.h"
#include "WorkDir.h"
#include "storage/AtomicFile.h"
#include "storage/Backup.h"
#include "storage/FailureInjection.h"
#include "storage/FolderLock.h"
#include "storage/KeyIndex.h"
#include "storage/RecordStream.h"
#include "storage/TableProtocol.h"
#include "storage/TableRow.h"
#include "tables/categories.h"

namespace {

using Clock = std::chrono::steady_clock;
using Refusal = FileReplacement::Refusal;

// An id no account of this machine needs to have: files are given to it by number.
constexpr uid_t kOtherUser = 4011;

std::string octal(mode_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// Overwrites the bytes at offset in place (same inode, same size) and gives the file the
// modification time it had: only its bytes tell that it changed.
void changeInPlaceKeepingTheTime(const std::string& path, std::size_t offset,
                                 const std::string& bytes) {
    const struct stat before = statusOf(path);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    ASSERT_EQ(statusOf(path).st_size, before.st_size);
}

// Sets the modification time of path to seconds and nanoseconds.
void setModified(const std::string& path, time_t seconds, long nanoseconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class PlantedFaultsTest : public WorkDirTest {
  protected:
    void TearDown() override {
        failure_injection::clear();
        forgetKeyIndexes();
        if (mounted_) ::umount2((dir_ / kBackupFolder).c_str(), MNT_DETACH);
        WorkDirTest::TearDown();
    }
    // The backups of name, by name.
    static std::vector<std::string> backupsOf(const std::string& name) {
        std::vector<std::string> names;
        if (!std::filesystem::is_directory(kBackupFolder)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(kBackupFolder)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(name + ".2", 0) == 0) names.push_back(file);
        }
        return names;
    }
    // Mounts a file system of its own on the backup folder; false where none can be mounted.
    bool mountBackupFolder() {
        std::filesystem::create_directory(kBackupFolder);
        mounted_ = ::mount("tmpfs", kBackupFolder, "tmpfs", 0, "size=512m,mode=0755") == 0;
        return mounted_;
    }

    bool mounted_ = false;
};

TEST_F(PlantedFaultsTest, ReplacementKeepsTheTablesSetIdAndStickyBitsWhoeverOwnsIt) {
    struct Case {
        mode_t mode;
        bool otherOwner;  // given to another user, which only root may do
    };
    // Executable ones among them: a change of owner clears the set-ID bits of those, so the
    // bits must be set after the owner.
    const Case cases[] = {{0664, false},  {04755, false}, {02775, false}, {06775, false},
                          {01664, false}, {04755, true},  {02775, true},  {06775, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(octal(c.mode) + (c.otherOwner ? " of another user" : " of the saver"));
        if (c.otherOwner && ::geteuid() != 0) {
            std::cout << "[ SKIPPED  ] a file of another user needs root: case not run\n";
            continue;
        }
        std::filesystem::remove("t.txt");
        writeFile("t.txt", "old");
        if (c.otherOwner) {
            ASSERT_EQ(::chown("t.txt", kOtherUser, kOtherUser), 0);
        }
        ASSERT_EQ(::chmod("t.txt", c.mode), 0);
        ASSERT_EQ(statusOf("t.txt").st_mode & 07777, c.mode);
        const FileReplacement outcome = replaceFileAtomically("t.txt", "new");
        ASSERT_TRUE(outcome.ok()) << (outcome.error ? outcome.error->describe() : "");
        EXPECT_EQ(readFile("t.txt"), "new");
        const struct stat now = statusOf("t.txt");
        EXPECT_EQ(octal(now.st_mode & 07777), octal(c.mode));
        if (c.otherOwner) {
            EXPECT_EQ(now.st_uid, kOtherUser);
        }
    }
}

TEST_F(PlantedFaultsTest, TargetThatIsNoRegularFileIsRefusedWithoutWaitingForItsFoldersLock) {
    std::filesystem::create_directory("devices");
    ASSERT_EQ(::mkfifo("devices/pipe", 0644), 0);
    ASSERT_EQ(::mkdir("devices/folder", 0755), 0);
    ASSERT_EQ(::mkfifo("pipe.txt", 0644), 0);
    struct Case {
        const char* table;
        const char* pointsTo;  // nullptr: the name itself is the target
        const char* folder;    // the folder whose lock another save holds
        int error;
    };
    const Case cases[] = {{"pipe.txt", nullptr, ".", ENODEV},
                          {"t.txt", "devices/pipe", "devices", ENODEV},
                          {"u.txt", "devices/folder", "devices", EISDIR},
                          {"v.txt", "/dev/null", "/dev", ENODEV}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        if (c.pointsTo) {
            ASSERT_EQ(::symlink(c.pointsTo, c.table), 0);
        }
        // Another save's lock on the folder the target is in (a lock of its own open file).
        const FolderLock other(c.folder, std::chrono::milliseconds(0));
        ASSERT_TRUE(other.held());
        ReplaceOptions options;
        options.lockWait = std::chrono::milliseconds(1500);
        const auto before = Clock::now();
        const FileReplacement outcome = replaceFileAtomically(c.table, "K\n<br/>\n", options);
        EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(500)) << "waited for the lock";
        EXPECT_EQ(outcome.refusal, Refusal::NotRegularFile);
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->error, c.error);
    }
    EXPECT_TRUE(S_ISFIFO(statusOf("pipe.txt").st_mode));
    EXPECT_TRUE(S_ISCHR(statusOf("/dev/null").st_mode));
}

TEST_F(PlantedFaultsTest, TwoWritesWithinOneSecondAreTwoIdentities) {
    writeFile("t.txt", "K1 first\n");
    const time_t second = ::time(nullptr) - 10;
    setModified("t.txt", second, 100'000'000);
    const FileIdentity first = identityOf("t.txt");
    ASSERT_TRUE(first.exists);
    // The same size, the same inode, the same second: only the nanoseconds differ.
    changeInPlaceKeepingTheTime("t.txt", 3, "FIRST");
    setModified("t.txt", second, 600'000'000);
    const FileIdentity later = identityOf("t.txt");
    EXPECT_EQ(first.inode, later.inode);
    EXPECT_EQ(first.size, later.size);
    EXPECT_NE(first.modifiedNs, later.modifiedNs);
    EXPECT_FALSE(first.sameAs(later));
    // With no hash known, the status alone tells a save that the file changed.
    EXPECT_TRUE(fileChangedSince(first, "t.txt"));
    EXPECT_EQ(later.modifiedNs % 1'000'000'000, 600'000'000);
}

TEST_F(PlantedFaultsTest, ChangedByteAnywhereInALargeFileIsAChange) {
    std::vector<Row<CategoryTable>> records;
    for (int i = 0; i < 3000; ++i) records.push_back({"P" + std::to_string(10000 + i), "x"});
    writeFile(CategoryTable::kFile, fileText<CategoryTable>(records));
    const std::size_t size = readFile(CategoryTable::kFile).size();
    ASSERT_GT(size, 40000u);
    const TableInfo& categories = *tableInfoOf<CategoryTable>();
    // Identifiers start with "P"; the record at each offset gets a "Q" in place of it.
    for (const std::size_t near : {std::size_t{0}, std::size_t{5000}, size / 2, size - 20}) {
        const std::string text = readFile(CategoryTable::kFile);
        const std::size_t at = text.rfind('P', near);
        ASSERT_NE(at, std::string::npos);
        const std::string key = text.substr(at, 6);
        SCOPED_TRACE("key " + key + " at byte " + std::to_string(at) + " of " +
                     std::to_string(size));
        RecordStream loaded;
        ASSERT_TRUE(loaded.open(CategoryTable::kFile));
        ASSERT_TRUE(readKeyIndexAfresh(categories)->resolves(AnsiString(key)));

        changeInPlaceKeepingTheTime(CategoryTable::kFile, at, "Q");
        ASSERT_TRUE(identityOf(CategoryTable::kFile).sameAs(loaded.identity()))
            << "the status must not tell";
        // A save's check against what was loaded, and the key index kept for the window.
        EXPECT_TRUE(fileChangedSince(loaded.identity(), CategoryTable::kFile));
        const std::shared_ptr<const KeyIndex> index = readKeyIndexAfresh(categories);
        EXPECT_FALSE(index->resolves(AnsiString(key)));
        EXPECT_TRUE(index->resolves(AnsiString("Q" + key.substr(1))));
        changeInPlaceKeepingTheTime(CategoryTable::kFile, at, "P");
    }
}

TEST_F(PlantedFaultsTest, CopiedBackupHasTheTablesModeNotTheTemporarysOwn) {
    struct Case {
        mode_t mode;
        bool otherOwner;
    };
    const Case cases[] = {{0644, false}, {0640, false},  {0664, false}, {0604, false},
                          {0600, false}, {02775, false}, {0640, true},  {06775, true}};
    ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(octal(c.mode) + (c.otherOwner ? " of another user" : " of the saver"));
        if (c.otherOwner && ::geteuid() != 0) {
            std::cout << "[ SKIPPED  ] a file of another user needs root: case not run\n";
            continue;
        }
        std::filesystem::remove_all(kBackupFolder);
        std::filesystem::remove("t.txt");
        writeFile("t.txt", "kept " + octal(c.mode));
        if (c.otherOwner) {
            ASSERT_EQ(::chown("t.txt", kOtherUser, kOtherUser), 0);
        }
        ASSERT_EQ(::chmod("t.txt", c.mode), 0);
        failure_injection::fail("link", EXDEV);  // the backup folder on another file system
        const FileReplacement outcome = replaceFileAtomically("t.txt", "new", withBackups());
        failure_injection::clear();
        ASSERT_TRUE(outcome.ok()) << (outcome.error ? outcome.error->describe() : "");
        ASSERT_FALSE(outcome.backup.empty());
        const struct stat backup = statusOf(outcome.backup);
        EXPECT_NE(backup.st_ino, statusOf("t.txt").st_ino);
        EXPECT_EQ(octal(backup.st_mode & 07777), octal(c.mode));
        if (c.otherOwner) {
            EXPECT_EQ(backup.st_uid, kOtherUser);
        }
        EXPECT_EQ(readFile(outcome.backup), "kept " + octal(c.mode));
    }
}

TEST_F(PlantedFaultsTest, SaveWaitsThreeSecondsForAnotherSavesLockByDefault) {
    writeFile("t.txt", "old");
    const FolderLock other(".", std::chrono::milliseconds(0));
    ASSERT_TRUE(other.held());
    const auto before = Clock::now();
    const FileReplacement outcome = replaceFileAtomically("t.txt", "new");
    const auto waited = Clock::now() - before;
    EXPECT_EQ(outcome.refusal, Refusal::Locked);
    EXPECT_GE(waited, std::chrono::seconds(3));
    EXPECT_LT(waited, std::chrono::milliseconds(3800));
    EXPECT_EQ(readFile("t.txt"), "old");
}

// Saves with the backup folder on another file system, killed at random moments: every backup
// under a backup's name holds a whole version of the table. REGISTRY_KILLS sets how many kills
// (scripts/torn-backups.sh runs 200).
TEST_F(PlantedFaultsTest, KilledSavesWithBackupsCopiedToAnotherFileSystemLeaveNoTornBackup) {
    // Under the sanitizers every fork and copy costs several times as much: fewer kills there,
    // so that the test stays within its time.
#if defined(__SANITIZE_ADDRESS__)
    int kills = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    int kills = 10;
#else
    int kills = 40;
#endif
#else
    int kills = 40;
#endif
    if (const char* asked = std::getenv("REGISTRY_KILLS")) kills = std::atoi(asked);
    const bool ownFileSystem = mountBackupFolder();
    std::cout << (ownFileSystem ? "backup/: a tmpfs of its own\n"
                                : "backup/: no file system can be mounted here, so the link "
                                  "fails with EXDEV by injection instead\n");
    // Large enough that a copy takes several reads and writes, and a kill lands inside one.
    constexpr std::size_t kSize = (3 << 20) + 12345;
    const auto version = [](int i) {
        std::string text = "version " + std::to_string(i) + "\n";
        text.resize(kSize, static_cast<char>('a' + i % 26));
        return text;
    };
    // Each version by the hash of its bytes: a run may make hundreds of 3 MiB versions.
    const auto hashOf = [](const std::string& bytes) { return std::hash<std::string>{}(bytes); };
    std::set<std::size_t> versions{hashOf(version(0))};
    writeFile("t.txt", version(0));
    const auto save = [&](int i) {
        if (!ownFileSystem) failure_injection::fail("link", EXDEV);
        const FileReplacement outcome = replaceFileAtomically("t.txt", version(i), withBackups());
        failure_injection::clear();
        return outcome;
    };
    const auto inChild = [&](int i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::_exit(save(i).ok() ? 0 : 1);
        }
        return child;
    };
    const FileReplacement first = save(1);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(first.notes.empty()) << first.notes.front().error.describe();
    ASSERT_NE(statusOf(first.backup).st_ino, statusOf("t.txt").st_ino) << "linked, not copied";
    versions.insert(hashOf(version(1)));
    // How long a save in a child takes from its fork, for the kills to land anywhere in one.
    const auto before = Clock::now();
    const pid_t timed = inChild(1);
    ASSERT_GT(timed, 0);
    int timedStatus = 0;
    ASSERT_EQ(::waitpid(timed, &timedStatus, 0), timed);
    ASSERT_TRUE(WIFEXITED(timedStatus) && WEXITSTATUS(timedStatus) == 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before);

    std::mt19937 random(20261222);
    std::uniform_int_distribution<long> moment(0, span.count() * 6 / 5);
    int killed = 0;
    int completed = 0;
    for (int i = 2; killed < kills && i < 20 * kills; ++i) {
        versions.insert(hashOf(version(i)));
        const pid_t child = inChild(i);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ++killed;
        } else {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "save " << i << " failed";
            ++completed;
        }
        ASSERT_EQ(versions.count(hashOf(readFile("t.txt"))), 1u)
            << "the table torn after save " << i;
        for (const std::string& name : backupsOf("t.txt")) {
            const std::string bytes = readFile(std::string(kBackupFolder) + "/" + name);
            ASSERT_EQ(versions.count(hashOf(bytes)), 1u)
                << "torn backup " << name << " (" << bytes.size() << " bytes) after save " << i;
        }
    }
    EXPECT_EQ(killed, kills);
    std::cout << killed << " saves killed, " << completed << " let finish\n";
    // A save after them all removes what the killed copies left and keeps a whole backup.
    const FileReplacement last = save(0);
    ASSERT_TRUE(last.ok());
    ASSERT_TRUE(last.notes.empty()) << last.notes.front().error.describe();
    EXPECT_EQ(versions.count(hashOf(readFile(last.backup))), 1u);
    // Saves killed between their backup and the pruning after it left more; this one prunes.
    EXPECT_EQ(backupsOf("t.txt").size(), static_cast<std::size_t>(kBackupsKept));
    for (const auto& entry : std::filesystem::directory_iterator(kBackupFolder)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left: " << entry.path();
    }
}

}  // namespace
