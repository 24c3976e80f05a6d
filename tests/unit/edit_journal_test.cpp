// The journal of unsaved edits: its steps replay byte for byte, a torn or damaged tail is
// ignored without losing a whole step before it, and the writer makes it private to this user
// and reports a failed call instead of stopping.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "WorkDir.h"
#include "storage/EditJournal.h"
#include "storage/FailureInjection.h"
#include "storage/JournalWriter.h"
#include "storage/RecoveryFile.h"

namespace {

// Tests the journal in two halves that share one fixture. The format half builds bytes from
// journalStart() plus numbered step records, parses them back and replays the payloads onto a
// small grid. The writer half hands the same bytes to a JournalWriter and reads the resulting
// file. A journal starts with the identity of its base file and the column count, and its steps
// follow in sequence, so the helpers always put the start first.
class EditJournalTest : public WorkDirTest {
  protected:
    void TearDown() override {
        // An ASSERT that fails ends a test before its own clear(), so an injected failure has to
        // be lifted here or it would reach the tests that follow.
        failure_injection::clear();
        WorkDirTest::TearDown();
    }
    // The inode, time and hash need more than 32 bits, so a field cut short on its way through the
    // journal would no longer compare equal.
    static FileIdentity base() {
        FileIdentity identity;
        identity.exists = true;
        identity.device = 7;
        identity.inode = 1234567890123ULL;
        identity.size = 42;
        identity.modifiedNs = 1700000000123456789LL;
        identity.hash = 0xfeedfacecafebeefULL;
        return identity;
    }
    // Three steps on a 2-column grid: a typed cell, rows inserted and filled, rows removed.
    static std::vector<std::string> steps() {
        TStringGrid scratch(2, 1);
        scratch.setCells(0, 0, std::string("\xC0\xFF\0zero", 7));
        JournalStep typed;
        typed.cellSet(1, 0, std::string("two\nlines<", 10));
        JournalStep added;
        added.rowsInserted(1, 2);
        added.cellSet(0, 2, "Z");
        JournalStep removed;
        // Removes the first of the two inserted rows. The grid goes from one row to three and back
        // to two, and the "Z" written in row 2 moves up to row 1.
        removed.rowsRemoved(1, 1);
        return {typed.record(1), added.record(2), removed.record(3)};
    }
    static std::string journalBytes() {
        std::string bytes = journalStart(base(), 2);
        for (const std::string& step : steps()) bytes += step;
        return bytes;
    }
    // A step's payload, as a read journal holds it.
    static std::string payloadOf(const JournalStep& step) {
        // replayStep() takes the payload that parsing yields, not the framed bytes of record(), so
        // the step makes a round trip through a one-step journal. The result is empty if that
        // journal does not parse to exactly one step.
        const std::optional<JournalContents> contents =
            parseJournal(journalStart(base(), 2) + step.record(1));
        return contents && contents->steps.size() == 1 ? contents->steps[0] : std::string();
    }
    // The base grid has one row with "A" in its first cell. No step touches that cell, so it must
    // still be there after the replay.
    static GridCells replayed(const JournalContents& contents) {
        TStringGrid grid(2, 1);
        grid.setCells(0, 0, "A");
        for (const std::string& step : contents.steps) EXPECT_TRUE(replayStep(step, grid));
        return GridCells::of(grid);
    }
};

TEST_F(EditJournalTest, StepsReplayOntoTheBaseByteForByte) {
    const std::optional<JournalContents> contents = parseJournal(journalBytes());
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->base.sameAs(base()));
    EXPECT_EQ(contents->base.inode, base().inode);
    EXPECT_EQ(contents->base.modifiedNs, base().modifiedNs);
    EXPECT_EQ(contents->cols, 2);
    EXPECT_EQ(contents->steps.size(), 3u);
    EXPECT_EQ(contents->lastSequence, 3u);
    EXPECT_FALSE(contents->tornTail);
    const GridCells grid = replayed(*contents);
    ASSERT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.at(0, 0).str(), "A");
    EXPECT_EQ(grid.at(1, 0).str(), std::string("two\nlines<", 10));
    EXPECT_EQ(grid.at(0, 1).str(), "Z");
}

TEST_F(EditJournalTest, TornOrDamagedTailIsIgnoredAndNoStepIsHalfApplied) {
    const std::string whole = journalBytes();
    const std::size_t start = journalStart(base(), 2).size();
    // Every cut: as many whole steps as fit before it, never part of the next one.
    std::vector<std::size_t> ends{start};
    // ends[k] is the offset just after k whole steps, with ends[0] at the end of the journal's
    // start.
    for (const std::string& step : steps()) ends.push_back(ends.back() + step.size());
    for (std::size_t cut = start; cut <= whole.size(); ++cut) {
        const std::optional<JournalContents> contents = parseJournal(whole.substr(0, cut));
        ASSERT_TRUE(contents) << cut;
        // For a cut five bytes past ends[1], fit is 1 and the tail is torn. For a cut exactly at
        // ends[1], fit is also 1, but nothing is left over and tornTail must be false.
        std::size_t fit = 0;
        while (fit + 1 < ends.size() && ends[fit + 1] <= cut) ++fit;
        EXPECT_EQ(contents->steps.size(), fit) << cut;
        EXPECT_EQ(contents->tornTail, ends[fit] != cut) << cut;
    }
    // A flipped byte in the second step: the first stays, the rest is ignored.
    for (std::size_t at = ends[1]; at < ends[2]; ++at) {
        std::string damaged = whole;
        // The XOR always changes the byte, whatever its value. The third record stays intact, yet
        // it must not be taken, since replaying it without the second would apply it to the wrong
        // rows.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        const std::optional<JournalContents> contents = parseJournal(damaged);
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->steps.size(), 1u) << at;
        EXPECT_TRUE(contents->tornTail);
    }
    // Without a whole first record there is no journal.
    for (const std::string& bad : {std::string(), whole.substr(0, start - 1),
                                   "not a journal\n" + whole}) {
        EXPECT_FALSE(parseJournal(bad)) << bad.size();
    }
}

TEST_F(EditJournalTest, StepThatDoesNotFitTheGridIsRefused) {
    // With two columns and one row, column 2 is just past the edge, and removing five rows asks
    // for more than there are.
    TStringGrid grid(2, 1);
    JournalStep outside;
    outside.cellSet(2, 0, "x");
    EXPECT_FALSE(replayStep(payloadOf(outside), grid));
    JournalStep removedPastEnd;
    removedPastEnd.rowsRemoved(0, 5);
    EXPECT_FALSE(replayStep(payloadOf(removedPastEnd), grid));
    JournalStep whole;
    TStringGrid other(3, 2);
    other.setCells(2, 1, "end");
    // A whole-grid step brings its own size, so it applies although its 3 by 2 cells do not match
    // the 2 by 1 grid.
    whole.gridWhole(other);
    ASSERT_TRUE(replayStep(payloadOf(whole), grid));
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Cells(2, 1).str(), "end");
}

TEST_F(EditJournalTest, WriterMakesItPrivateWhateverTheTablesBitsAndRemovesIt) {
    writeFile("owners.txt", "x");
    ::chmod("owners.txt", 0640);
    const std::string table = std::filesystem::absolute("owners.txt").string();
    std::atomic<int> failures{0};
    {
        JournalWriter writer([&](const SystemError&) { ++failures; }, std::chrono::milliseconds(1));
        // The last argument is the sequence number of the last step already in the text: 1 here,
        // and 0 when a journal begins without steps. The append that follows therefore brings
        // synced() to 2.
        writer.begin(table, journalStart(base(), 2) + steps()[0], 1);
        writer.append(steps()[1]);
        writer.flush();
        EXPECT_EQ(writer.synced(), 2u);
        struct stat status {};
        // lstat looks at the name itself, so a link there would not pass on the mode of its
        // target.
        ASSERT_EQ(::lstat(journalPathOf("owners.txt").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        const std::optional<JournalContents> contents = readJournal("owners.txt");
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->steps.size(), 2u);
        // Nothing but the journal is left in the folder.
        int names = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++names;
        // The two names are the table and its journal, so a temporary file left behind would make
        // three.
        EXPECT_EQ(names, 2);
        writer.remove(table);
        writer.flush();
        EXPECT_FALSE(hasJournal("owners.txt"));
    }
    // Checked after the block, so that a failure reported while the writer is being destroyed
    // counts too.
    EXPECT_EQ(failures, 0);
}

TEST_F(EditJournalTest, JournalNameHeldByALinkIsReplacedNotFollowed) {
    writeFile("owners.txt", "x");
    writeFile("elsewhere", "keep");
    ASSERT_EQ(::symlink("elsewhere", journalPathOf("owners.txt").c_str()), 0);
    EXPECT_FALSE(readJournal("owners.txt"));
    JournalWriter writer([](const SystemError&) {}, std::chrono::milliseconds(1));
    writer.begin(std::filesystem::absolute("owners.txt").string(), journalStart(base(), 2), 0);
    writer.flush();
    // The old target keeps its text, which shows that the write did not go through the link.
    EXPECT_EQ(readFile("elsewhere"), "keep");
    EXPECT_TRUE(readJournal("owners.txt"));
}

TEST_F(EditJournalTest, FailedWriteOrSyncIsReportedAndTheJournalGivenUp) {
    writeFile("fuels.txt", "x");
    const std::string table = std::filesystem::absolute("fuels.txt").string();
    // The second pass begins on the table whose journal the first pass left behind, so begin()
    // also has to replace an existing journal.
    for (const char* call : {"write", "fsync"}) {
        SCOPED_TRACE(call);
        // Declared before the writer, as is the mutex: locals are destroyed in reverse order, so
        // both outlive the callback that refers to them.
        std::vector<SystemError> reported;
        std::mutex mutex;
        JournalWriter writer(
            [&](const SystemError& error) {
                const std::lock_guard lock(mutex);
                reported.push_back(error);
            },
            std::chrono::milliseconds(1));
        writer.begin(table, journalStart(base(), 2) + steps()[0], 1);
        writer.flush();
        // Injected only after the first flush, so that step 1 is already synced and the failure
        // strikes the append.
        failure_injection::fail(call, EIO);
        writer.append(steps()[1]);
        writer.flush();
        // Lifted before the third step, so that its absence can only come from the journal being
        // given up, not from another failing call.
        failure_injection::clear();
        writer.append(steps()[2]);  // dropped: the journal was given up
        writer.flush();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].call, call);
        EXPECT_EQ(reported[0].error, EIO);
        EXPECT_EQ(writer.synced(), 1u);
        // What was synced before is still whole.
        const std::optional<JournalContents> contents = readJournal("fuels.txt");
        ASSERT_TRUE(contents);
        // Step 2 may or may not be readable: when fsync fails, its bytes can already have been
        // written, although synced() does not count them.
        EXPECT_GE(contents->steps.size(), 1u);
        EXPECT_LE(contents->steps.size(), 2u);
    }
}

}  // namespace
