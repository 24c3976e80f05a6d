// What a save and a load report: which refusal stopped a save, the errno of a failed write,
// the rows written and left out, and where a load stopped reading a damaged file.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "GridRows.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "storage/TableProtocol.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/models.h"
#include "tables/transports.h"

namespace {

using registry_files::category;
using registry_files::fuel;
using registry_files::writeTableFile;

// Adds nothing to WorkDirTest. Tables are read and written by bare file names, so a test that
// changes the current directory also changes which files are meant, and has to return to dir_.
class OutcomeTest : public WorkDirTest {};

TEST_F(OutcomeTest, NarrowGridIsRefusedBeforeAnythingIsRead) {
    writeTableFile("categories.txt", category("B", "bus"));
    // One column short of what the table needs. The refusal leaves the old categories.txt as it
    // was and reports no rows written.
    const TStringGrid grid(columnCount<CategoryTable>() - 1, 2);
    const SaveOutcome outcome = saveTableOutcome<CategoryTable>(grid);
    EXPECT_EQ(outcome.status, SaveOutcome::Status::GridTooNarrow);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.rowsWritten, 0);
    EXPECT_EQ(readFile("categories.txt"), category("B", "bus"));
}

TEST_F(OutcomeTest, UnreadableReferencedFileIsNamed) {
    registry_files::writeSmallRegistry();
    TStringGrid models(columnCount<ModelTable>(), 1);
    fillGrid<ModelTable>(models, {{"M9", "a", "b", "B", "Diesel"}});
    TStringGrid vehicles(columnCount<TransportTable>(), 1);
    fillGrid<TransportTable>(vehicles, {{"A1", "4", "M1", "17"}});
    const std::string modelsBefore = readFile("models.txt");

    struct Case {
        const char* unreadable;
        bool asDirectory;  // else missing
    };
    // Covers both references of a model and, with them, two ways of being unreadable: nothing
    // there, and a directory in the file's place.
    for (const Case c : {Case{"categories.txt", false}, Case{"fuels.txt", true}}) {
        SCOPED_TRACE(c.unreadable);
        // Held so that the file can be put back after the case. Otherwise the next case would have
        // two unreadable files, and the name reported would depend on which is tried first.
        const std::string kept = readFile(c.unreadable);
        std::filesystem::remove(c.unreadable);
        if (c.asDirectory) std::filesystem::create_directory(c.unreadable);
        const SaveOutcome outcome = saveTableOutcome<ModelTable>(models);
        EXPECT_EQ(outcome.status, SaveOutcome::Status::ReferenceUnreadable);
        EXPECT_EQ(outcome.reference, c.unreadable);
        EXPECT_EQ(readFile("models.txt"), modelsBefore);
        // Clears the directory of the second case. In the first there is nothing to remove, and
        // remove then just returns false.
        std::filesystem::remove(c.unreadable);
        writeTableFile(c.unreadable, kept);
    }

    // The other files are readable again by now, so owners.txt is the one reference that can be
    // named. The refused save must not create transports.txt either.
    std::filesystem::remove("owners.txt");
    const SaveOutcome outcome = saveTableOutcome<TransportTable>(vehicles);
    EXPECT_EQ(outcome.status, SaveOutcome::Status::ReferenceUnreadable);
    EXPECT_EQ(outcome.reference, "owners.txt");
    EXPECT_FALSE(exists("transports.txt"));
}

TEST_F(OutcomeTest, WrittenSaveCountsRowsAndNamesEachLeftOutRowWithItsFault) {
    registry_files::writeSmallRegistry();
    TStringGrid grid(columnCount<ModelTable>(), 1);
    fillGrid<ModelTable>(grid, {{"M9", "a", "b", "B", "Diesel"},
                                {"M8", "", "b", "B", "Diesel"},
                                {"M7", "a", "b", "nothing", "Diesel"},
                                {"M6", "a", "b", "C", "Petrol"},
                                {"", "", "", "", ""}});
    const SaveOutcome outcome = saveTableOutcome<ModelTable>(grid);
    ASSERT_EQ(outcome.status, SaveOutcome::Status::Written);
    EXPECT_FALSE(outcome.error.has_value());
    // Rows 0 and 3 are written. Row 1 has an empty make, row 2 a category that names nothing, and
    // row 4 is blank; leftOut lists these three in grid order, with rows counted from zero.
    EXPECT_EQ(outcome.rowsWritten, 2);
    ASSERT_EQ(outcome.leftOut.size(), 3u);
    EXPECT_EQ(outcome.leftOut[0].row, 1);
    EXPECT_EQ(outcome.leftOut[0].fault.fault, Fault::Empty);
    EXPECT_EQ(outcome.leftOut[0].fault.column, ModelTable::Make);
    EXPECT_EQ(outcome.leftOut[1].row, 2);
    EXPECT_EQ(outcome.leftOut[1].fault.fault, Fault::Unresolved);
    EXPECT_EQ(outcome.leftOut[1].fault.column, ModelTable::CategoryId);
    EXPECT_EQ(outcome.leftOut[2].row, 4);  // the empty input row

    // The identity is that of the file as written, with the hash a load computes of it.
    const std::string bytes = readFile("models.txt");
    // Taken after the save, so the inode in the outcome has to be that of the file now standing
    // under the name.
    struct stat info {};
    ASSERT_EQ(::stat("models.txt", &info), 0);
    EXPECT_TRUE(outcome.written.exists);
    EXPECT_EQ(outcome.written.inode, static_cast<std::uint64_t>(info.st_ino));
    EXPECT_EQ(outcome.written.size, bytes.size());
    // The expected hash is computed here and not written as a constant, since std::hash promises
    // equal results only within one run of a program.
    EXPECT_EQ(outcome.written.hash, std::hash<std::string_view>{}(bytes));
}

// Runs save with the file size limit at limitBytes and SIGXFSZ ignored, so that a write past
// the limit fails with EFBIG instead of killing the process.
SaveOutcome withFileSizeLimit(rlim_t limitBytes, const std::function<SaveOutcome()>& save) {
    struct rlimit saved {};
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns a SaveOutcome.
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers only the soft limit. The hard limit stays as it was, so even an unprivileged process
    // can raise the soft one back afterwards.
    small.rlim_cur = limitBytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Keeps the result until the limit and the signal handler are restored. Both belong to the
    // whole process, and a limit left in place would make later writes fail too.
    const SaveOutcome outcome = save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    return outcome;
}

// Many categories, enough to run past a small size limit.
void fillWithManyCategories(TStringGrid& grid, int count) {
    RowsOf<CategoryTable> rows;
    // A record takes about 30 bytes with its two breaks, so 200 of them make about 6 KB against a
    // limit of 1000 bytes, and 2000 make about 60 KB against a file system of 16 KB.
    for (int i = 0; i < count; ++i) rows.push_back({"K" + std::to_string(i), "a description"});
    fillGrid<CategoryTable>(grid, rows);
}

TEST_F(OutcomeTest, WriteBeyondTheFileSizeLimitFailsWithEfbigAndKeepsTheOldFile) {
    writeTableFile("categories.txt", category("B", "bus"));
    TStringGrid grid(columnCount<CategoryTable>(), 1);
    fillWithManyCategories(grid, 200);
    const SaveOutcome outcome =
        withFileSizeLimit(1000, [&] { return saveTableOutcome<CategoryTable>(grid); });
    EXPECT_EQ(outcome.status, SaveOutcome::Status::SystemFailure);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->error, EFBIG);
    EXPECT_EQ(outcome.error->call, "write");
    // Only asks for some path, so the test does not depend on the name of the file being written
    // when the limit was hit.
    EXPECT_FALSE(outcome.error->path.empty());
    EXPECT_EQ(readFile("categories.txt"), category("B", "bus"));
    // The old file must be the sole entry: a partly written temporary file would show up here.
    EXPECT_EQ(entries(), std::vector<std::string>{"categories.txt"});
}

TEST_F(OutcomeTest, FullFileSystemFailsWithEnospcAndKeepsTheOldFile) {
    // A file system of its own, small enough to fill: a tmpfs, which only root may mount.
    std::filesystem::create_directory("small");
    // The mount is tried only as root, and may be refused even then, so either case skips the
    // test. The current directory has not changed yet.
    if (::geteuid() != 0 || ::mount("tmpfs", "small", "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    std::filesystem::current_path("small");
    writeTableFile("categories.txt", category("B", "bus"));
    TStringGrid grid(columnCount<CategoryTable>(), 1);
    fillWithManyCategories(grid, 2000);
    const SaveOutcome outcome = saveTableOutcome<CategoryTable>(grid);
    // What is needed from the small file system is collected before it is unmounted, and the
    // checks wait until after that. An ASSERT placed between mount and umount would return early
    // and leave it mounted.
    const std::string after = readFile("categories.txt");
    const std::size_t left = std::distance(std::filesystem::directory_iterator("."),
                                           std::filesystem::directory_iterator());
    // A mounted file system that holds the current directory is busy and cannot be unmounted, so
    // the test steps out first.
    std::filesystem::current_path(dir_);
    ::umount("small");

    EXPECT_EQ(outcome.status, SaveOutcome::Status::SystemFailure);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->error, ENOSPC);
    EXPECT_EQ(after, category("B", "bus"));
    EXPECT_EQ(left, 1u) << "a temporary file was left behind";
}

TEST_F(OutcomeTest, ReadOnlyFileIsNotWrittenAndTheOutcomeSaysWhy) {
    writeTableFile("categories.txt", category("B", "bus"));
    // Replacing a file by rename needs only a writable directory, so the refusal expected here has
    // to follow from the mode of the file itself.
    ASSERT_EQ(::chmod("categories.txt", 0444), 0);
    TStringGrid grid(columnCount<CategoryTable>(), 1);
    fillGrid<CategoryTable>(grid, {{"C", "car"}});
    const SaveOutcome outcome = saveTableOutcome<CategoryTable>(grid);
    EXPECT_EQ(outcome.status, SaveOutcome::Status::SystemFailure);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->error, EACCES);
    EXPECT_NE(outcome.error->path.find("categories.txt"), std::string::npos);
    EXPECT_EQ(readFile("categories.txt"), category("B", "bus"));
}

TEST_F(OutcomeTest, LoadThatEndsAtABadNumberSaysWhereAndHowMuchWasLeft) {
    // Two good fuels, then an energy line that is no number: the rest cannot be read.
    const std::string good = fuel(440, "Diesel") + fuel(0, "Gas");
    // Starts at the bad energy line, so the reading should stop at offset good.size() with
    // rest.size() bytes left.
    const std::string rest = "lots\nPetrol\n<br/>\n" + fuel(7, "Wood");
    writeTableFile("fuels.txt", good + rest);
    TStringGrid grid(columnCount<FuelTable>(), 1);
    const LoadOutcome outcome = loadTableOutcome<FuelTable>(grid);
    // A damaged file still counts as Read; that the end was not reached is told by stop and
    // complete().
    EXPECT_EQ(outcome.status, LoadOutcome::Status::Read);
    EXPECT_EQ(outcome.records, 2);
    // Two fuels and the input row.
    EXPECT_EQ(grid.RowCount(), 3);
    ASSERT_TRUE(outcome.stop.has_value());
    EXPECT_FALSE(outcome.complete());
    EXPECT_EQ(outcome.stop->offset, good.size());
    EXPECT_EQ(outcome.stop->line, 7);  // each fuel takes three lines
    EXPECT_EQ(outcome.stop->bytesLeft, rest.size());
    EXPECT_TRUE(outcome.identity.exists);
}

TEST_F(OutcomeTest, LoadOfAWholeFileOrOfNoneHasNoStop) {
    struct Case {
        const char* what;
        std::string bytes;
        int records;
    };
    // None of these leaves a record unfinished. Trailing whitespace begins no record, and the last
    // field may end with the file instead of a break.
    const Case cases[] = {
        {"whitespace after the last record", category("B", "bus") + "\n \t\r\n", 1},
        {"no line feed at the end", "B\n<br/>\nbus", 1},
        {"empty", "", 0},
        {"blanks only", "  \n\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeTableFile("categories.txt", c.bytes);
        TStringGrid grid(columnCount<CategoryTable>(), 1);
        const LoadOutcome outcome = loadTableOutcome<CategoryTable>(grid);
        EXPECT_EQ(outcome.status, LoadOutcome::Status::Read);
        EXPECT_EQ(outcome.records, c.records);
        EXPECT_FALSE(outcome.stop.has_value());
    }

    // A record cut inside its identifier was begun but not read.
    writeTableFile("categories.txt", category("B", "bus") + "C\n");
    TStringGrid grid(columnCount<CategoryTable>(), 1);
    const LoadOutcome cut = loadTableOutcome<CategoryTable>(grid);
    EXPECT_EQ(cut.records, 1);
    ASSERT_TRUE(cut.stop.has_value());
    EXPECT_EQ(cut.stop->line, 5);
}

TEST_F(OutcomeTest, MissingFileAndDirectoryLoadAsTheInputRowWithTheirStatus) {
    TStringGrid grid(columnCount<CategoryTable>(), 1);
    const LoadOutcome missing = loadTableOutcome<CategoryTable>(grid);
    EXPECT_EQ(missing.status, LoadOutcome::Status::Missing);
    EXPECT_FALSE(missing.error.has_value());
    EXPECT_EQ(grid.RowCount(), 1);

    // A directory gets a status of its own, apart from Missing, but the grid ends up the same,
    // with just the input row.
    std::filesystem::create_directory("categories.txt");
    const LoadOutcome directory = loadTableOutcome<CategoryTable>(grid);
    EXPECT_EQ(directory.status, LoadOutcome::Status::NotRegularFile);
    EXPECT_EQ(grid.RowCount(), 1);
}

}  // namespace
