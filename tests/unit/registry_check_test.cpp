// The check of a registry folder: what it reports must be what a load then a save would do.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "RegistryFiles.h"
#include "WorkDir.h"
#include "storage/TableProtocol.h"
#include "tables/RegistryCheck.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

using namespace registry_files;

// Results are looked up by these addresses, so tableInfoOf has to give the same object at each
// call for a table.
const std::array<const TableInfo*, 6> kTables{
    tableInfoOf<CategoryTable>(),   tableInfoOf<FuelTable>(),  tableInfoOf<ModelTable>(),
    tableInfoOf<InspectionTable>(), tableInfoOf<OwnerTable>(), tableInfoOf<TransportTable>()};

class RegistryCheckTest : public WorkDirTest {
  protected:
    // Not for a temporary list: the reference would outlive it.
    static const TableCheck& of(std::vector<TableCheck>&& checks, const TableInfo* table) = delete;
    // Searches by address and returns a reference into checks, so the list must stay alive and
    // unchanged while the result is used. A table that was not checked throws, which fails the
    // test instead of handing back a wrong entry.
    static const TableCheck& of(const std::vector<TableCheck>& checks, const TableInfo* table) {
        for (const TableCheck& check : checks) {
            if (check.table == table) return check;
        }
        throw std::logic_error("table not checked");
    }
};

// A registry with one fault of each kind the check tells apart.
//   owners: 17, 3, 17, 3, 17: only the first 17 and the first 3 can be referred to;
//   vehicles: 1 fine, 2 names owner 99 (none), 3 inspection 5 and model "Nope" (neither
//   exists), 4 has a blank plate.
void writeFaultyRegistry() {
    // Has to come first: the two files written below then replace or add to this registry, while
    // its other tables stay as the references need them.
    writeSmallRegistry();
    writeTableFile("owners.txt", owner(17, true, "Test Owner", "12 Main Street", "555 0102") +
                                     owner(3, false, "Big Fleet", "Depot 1", "") +
                                     owner(17, true, "Shadowed", "Nowhere", "") +
                                     owner(3, true, "Shadowed too", "Nowhere", "") +
                                     owner(17, true, "Shadowed again", "Nowhere", ""));
    // Each record's other references do resolve, so a fault can be pinned to its cause: the last
    // one has owner 3, inspection 9 and a known model, and is left out for its blank plate alone.
    writeTableFile("transports.txt", transport("A001", "4", "Sedan X", "17") +
                                         transport("A002", "4", "Sedan X", "99") +
                                         transport("A003", "5", "Nope", "3") +
                                         transport(" ", "9", "Sedan X", "3"));
}

}  // namespace

TEST_F(RegistryCheckTest, CleanRegistryKeepsEveryRecord) {
    writeSmallRegistry();
    // The small registry has no transports.txt, so without this file the loop below would meet a
    // Missing table with no records. The second owner number is the largest that 32 unsigned bits
    // hold, and must be found without turning negative.
    writeTableFile("transports.txt", transport("A001", "4", "Sedan X", "17") +
                                         transport("A002", "9", "Hauler", "4294967295"));
    const std::vector<TableCheck> checks = checkRegistry(kTables);
    ASSERT_EQ(checks.size(), kTables.size());
    for (const TableCheck& check : checks) {
        SCOPED_TRACE(check.table->file);
        EXPECT_EQ(check.load.status, LoadOutcome::Status::Read);
        EXPECT_GT(check.load.records, 0);
        EXPECT_TRUE(check.leftOut.empty());
        EXPECT_TRUE(check.duplicates.empty());
        EXPECT_TRUE(check.dangling.empty());
        EXPECT_TRUE(check.unreadableReference.empty());
        EXPECT_FALSE(check.writeProblem.has_value());
        EXPECT_TRUE(check.keepsEveryRecord());
    }
    EXPECT_EQ(of(checks, tableInfoOf<TransportTable>()).load.records, 2);
}

TEST_F(RegistryCheckTest, FaultsAreFoundWithWhereTheyAre) {
    writeFaultyRegistry();
    const std::vector<TableCheck> checks = checkRegistry(kTables);

    const TableCheck& owners = of(checks, tableInfoOf<OwnerTable>());
    EXPECT_TRUE(owners.keepsEveryRecord()) << "a duplicate is saved all the same";
    ASSERT_EQ(owners.duplicates.size(), 3u);
    // Records count from 0, and first is the earliest record with that key, not the one just
    // before: the third 17, record 4, points to 0 and not to 2. The first 17 and the first 3 are
    // not listed themselves.
    const TableCheck::Duplicate duplicates[] = {{2, 0, "17"}, {3, 1, "3"}, {4, 0, "17"}};
    for (std::size_t i = 0; i < std::size(duplicates); ++i) {
        EXPECT_EQ(owners.duplicates[i].record, duplicates[i].record);
        EXPECT_EQ(owners.duplicates[i].first, duplicates[i].first);
        EXPECT_EQ(owners.duplicates[i].key, duplicates[i].key);
    }

    const TableCheck& vehicles = of(checks, tableInfoOf<TransportTable>());
    EXPECT_FALSE(vehicles.keepsEveryRecord());
    EXPECT_EQ(vehicles.load.records, 4);
    // A record appears once, with a single fault. Record 2 has both an unknown inspection and an
    // unknown model, yet just the inspection is given here; the dangling list further down names
    // both.
    const TableCheck::LeftOut leftOut[] = {
        {1, {Fault::Unresolved, TransportTable::OwnerNumber}, "99"},
        {2, {Fault::Unresolved, TransportTable::InspectionNumber}, "5"},
        {3, {Fault::Empty, TransportTable::Plate}, ""},
    };
    ASSERT_EQ(vehicles.leftOut.size(), std::size(leftOut));
    for (std::size_t i = 0; i < std::size(leftOut); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vehicles.leftOut[i].record, leftOut[i].record);
        EXPECT_EQ(vehicles.leftOut[i].fault.fault, leftOut[i].fault.fault);
        EXPECT_EQ(vehicles.leftOut[i].fault.column, leftOut[i].fault.column);
        EXPECT_EQ(vehicles.leftOut[i].field, leftOut[i].field) << "the cell as loaded";
    }

    // Each reference that names nothing, with the key the file holds; a field takes two
    // lines, a vehicle eight.
    struct Expected {
        int record, line, column;
        const char* key;
    };
    // The line is where the record starts, counted from 1, not the line of the field: record 1
    // gives 1 * 8 + 1 = 9 and record 2 gives 2 * 8 + 1 = 17, the same for both of its references.
    // The blank plate of record 3 is no reference, so it is absent.
    const Expected expected[] = {{1, 9, TransportTable::OwnerNumber, "99"},
                                 {2, 17, TransportTable::InspectionNumber, "5"},
                                 {2, 17, TransportTable::ModelName, "Nope"}};
    ASSERT_EQ(vehicles.dangling.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vehicles.dangling[i].record, expected[i].record);
        EXPECT_EQ(vehicles.dangling[i].line, expected[i].line);
        EXPECT_EQ(vehicles.dangling[i].column, expected[i].column);
        EXPECT_EQ(vehicles.dangling[i].key, AnsiString(expected[i].key));
    }
}

// The rows the check says a save leaves out are the ones a save of the loaded grid leaves out.
TEST_F(RegistryCheckTest, LeftOutRowsAreThoseASaveLeavesOut) {
    writeFaultyRegistry();
    // Taken before the saves in the loop, so that the check sees the files just as
    // writeFaultyRegistry left them.
    const std::vector<TableCheck> checks = checkRegistry(kTables);
    for (const TableInfo* table : kTables) {
        SCOPED_TRACE(table->file);
        TStringGrid grid(table->columnCount(), 1);
        table->load(grid);
        const SaveOutcome saved = table->saveOutcome(grid, {});
        ASSERT_TRUE(saved.ok());
        // A copy, because the last entry is removed below. Loading adds a blank input row after
        // the records, and a save reports it as left out, while the check, which counts records,
        // does not. For the vehicles the save leaves out rows 1, 2, 3 and 4, and 1, 2 and 3 remain
        // to compare.
        std::vector<LeftOutRow> expected = saved.leftOut;
        // Guards the back() that follows, which is undefined on an empty list.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected.back().row, grid.RowCount() - 1) << "the input row";
        expected.pop_back();
        const TableCheck& check = of(checks, table);
        ASSERT_EQ(check.leftOut.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // A record's number can be compared with a grid row because loading puts record n in
            // row n, with no header row before it.
            EXPECT_EQ(check.leftOut[i].record, expected[i].row);
            EXPECT_EQ(check.leftOut[i].fault.fault, expected[i].fault.fault);
            EXPECT_EQ(check.leftOut[i].fault.column, expected[i].fault.column);
        }
    }
}

TEST_F(RegistryCheckTest, ReadingThatEndsEarlyIsNoKeptRecord) {
    writeSmallRegistry();
    // The second vehicle stops after its plate, with three of its four fields absent.
    writeTableFile("transports.txt", transport("A001", "4", "Sedan X", "17") + "A002" + kBreak);
    const std::vector<TableCheck> checks = checkRegistry(kTables);
    const TableCheck& vehicles = of(checks, tableInfoOf<TransportTable>());
    EXPECT_EQ(vehicles.load.records, 1);
    ASSERT_TRUE(vehicles.load.stop.has_value());
    EXPECT_EQ(vehicles.load.stop->line, 9);
    EXPECT_EQ(vehicles.load.stop->bytesLeft, 4 + kBreak.size());
    // The unread tail is not a left out record, so a caller that looks at leftOut alone would miss
    // the loss; keepsEveryRecord takes the stop into account as well.
    EXPECT_TRUE(vehicles.leftOut.empty());
    EXPECT_FALSE(vehicles.keepsEveryRecord());
}

TEST_F(RegistryCheckTest, DirectoryUnderATableNameIsNeitherReadNorReplaced) {
    writeSmallRegistry();
    writeTableFile("transports.txt", transport("A001", "4", "Sedan X", "17"));
    // The file has to go first, as create_directory fails where a file already has the name.
    std::filesystem::remove("owners.txt");
    std::filesystem::create_directory("owners.txt");
    const std::vector<TableCheck> checks = checkRegistry(kTables);

    const TableCheck& owners = of(checks, tableInfoOf<OwnerTable>());
    EXPECT_EQ(owners.load.status, LoadOutcome::Status::NotRegularFile);
    ASSERT_TRUE(owners.writeProblem.has_value());
    EXPECT_EQ(owners.writeProblem->kind, WriteProblem::Kind::NotRegularFile);
    EXPECT_FALSE(owners.keepsEveryRecord());

    // The vehicles' owners can then not be looked up: their save is refused.
    const TableCheck& vehicles = of(checks, tableInfoOf<TransportTable>());
    EXPECT_EQ(vehicles.unreadableReference, "owners.txt");
    // The vehicle itself is sound, but with no owners to look up its reference cannot resolve, so
    // it counts as left out too.
    EXPECT_EQ(vehicles.leftOut.size(), 1u);
}

TEST_F(RegistryCheckTest, MissingTableIsAnEmptyTableThatCanBeWritten) {
    writeSmallRegistry();
    const std::vector<TableCheck> checks = checkRegistry(kTables);
    const TableCheck& vehicles = of(checks, tableInfoOf<TransportTable>());
    // No transports.txt was written. A missing file differs from an unreadable one: it loses no
    // records, so keepsEveryRecord still holds.
    EXPECT_EQ(vehicles.load.status, LoadOutcome::Status::Missing);
    EXPECT_TRUE(vehicles.keepsEveryRecord());
}

TEST_F(RegistryCheckTest, FileWithoutWriteBitsCannotBeReplaced) {
    writeFile("t.txt", "x");
    ASSERT_EQ(::chmod("t.txt", 0444), 0);
    // Root could open this file for writing in spite of its mode, and the test runs for root as
    // well, so the answer has to come from the mode bits and not from an attempt to open it.
    const std::optional<WriteProblem> problem = writeProblemOf("t.txt");
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, WriteProblem::Kind::NoWriteBits);
    ASSERT_EQ(::chmod("t.txt", 0644), 0);
    EXPECT_FALSE(writeProblemOf("t.txt").has_value());
    // A link is judged by the file it points to.
    std::filesystem::create_symlink("t.txt", "link.txt");
    // chmod follows the link's target file here, t.txt; the link's own mode does not change.
    ASSERT_EQ(::chmod("t.txt", 0444), 0);
    EXPECT_TRUE(writeProblemOf("link.txt").has_value());
}

// Root may write into any folder but one on a read-only file system; others are kept out by
// the folder's permissions.
TEST_F(RegistryCheckTest, ReadOnlyFolderKeepsEveryTableFromBeingReplaced) {
    std::filesystem::create_directory("ro");
    bool mounted = false;
    if (::geteuid() == 0) {
        // Mounting needs a privilege that root may lack, as in many containers; the test is then
        // skipped, since the folder's permissions would not stop root.
        if (::mount("tmpfs", "ro", "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
        }
        mounted = true;
    }
    // Written after the mount, which would hide a file put in the folder earlier, and before the
    // folder turns read-only.
    writeFile("ro/t.txt", "x");
    if (mounted) {
        // A remount changes the flags and keeps the contents, so t.txt is still there to be
        // judged.
        ASSERT_EQ(::mount("tmpfs", "ro", "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    } else {
        ASSERT_EQ(::chmod("ro", 0555), 0);
    }
    // Both answers are stored and judged after the folder is restored, because a failed ASSERT
    // returns at once and would skip the restoring.
    const std::optional<WriteProblem> existing = writeProblemOf("ro/t.txt");
    const std::optional<WriteProblem> missing = writeProblemOf("ro/none.txt");
    if (mounted) {
        ::umount2("ro", MNT_DETACH);
    } else {
        ::chmod("ro", 0755);
    }
    ASSERT_TRUE(existing.has_value());
    // An existing file on a read-only file system is itself not writable.
    EXPECT_TRUE(existing->kind == WriteProblem::Kind::FileNotWritable ||
                existing->kind == WriteProblem::Kind::FolderNotWritable);
    ASSERT_TRUE(missing.has_value());
    // With no file to blame, the problem falls on the folder, and the error names that folder
    // instead of the table's path.
    EXPECT_EQ(missing->kind, WriteProblem::Kind::FolderNotWritable);
    EXPECT_EQ(missing->error.path, "ro");
}
