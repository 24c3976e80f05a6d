/*
 * Checks how vehicle rows travel between a grid and transports.txt, and how their inspection,
 * model and owner keys are looked up in the other tables' files. Saving resolves the three keys of
 * a row, leaves out a row with a key that names nothing, and is refused when a referenced file
 * cannot be read. Loading is lenient: it shows keys as stored even when they find no record. The
 * tests share the fixture's grid and working directory, so cases that damage a file write the
 * small registry anew before going on.
 */
#include "tables/transports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "GridRows.h"
#include "LookupModes.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "tables/inspections.h"
#include "tables/owners.h"

namespace {
using registry_files::kBreak;
using registry_files::transport;
using registry_files::writeTableFile;

const Row<TransportTable> kInputRow;  // the empty row a grid ends with
using VehicleRows = RowsOf<TransportTable>;

// A type of its own gives TEST_P a suite to attach to; the grid and the saved and loaded helpers
// come from the base.
class TransportsTest : public LookupModesTest<TransportTable> {};

// Runs the whole suite once for each lookup mode. The expectations do not ask which mode is on, so
// a change to lookups has to give the same rows and files in all of them.
INSTANTIATE_TEST_SUITE_P(Lookups, TransportsTest, lookupModes(), lookupModeName);
}  // namespace

TEST_P(TransportsTest, WorkedExampleIsStoredAsEightLinesInColumnOrder) {
    // Columns: plate, inspection, model, owner, which is the file order too.
    EXPECT_EQ(saved({{"A123BC 77", "4", "Sedan X", "17"}, kInputRow}),
              "A123BC 77\n<br/>\n4\n<br/>\nSedan X\n<br/>\n17\n<br/>\n");
    // Reads back the file that the save above wrote. The empty last row left no record there, so
    // the load itself adds it again.
    EXPECT_EQ(loaded(), (VehicleRows{{"A123BC 77", "4", "Sedan X", "17"}, kInputRow}));
}

TEST_P(TransportsTest, ValueConstructorTakesModelBeforeInspection) {
    // All four arguments are texts, so swapping model and inspection would still compile and
    // merely look up "9" as a model name. Grid and file columns have these two the other way
    // round.
    const Transport vehicle("P 1", "Hauler", "9", "4294967295");
    EXPECT_EQ(vehicle.plate, "P 1");
    ASSERT_NE(vehicle.model, nullptr);
    EXPECT_EQ(vehicle.model->name, "Hauler");
    ASSERT_NE(vehicle.inspection, nullptr);
    EXPECT_EQ(vehicle.inspection->Number(), 9u);
    ASSERT_NE(vehicle.owner, nullptr);
    EXPECT_EQ(vehicle.owner->Number(), 4294967295u);

    // The reader hands the fields over in that order, from a file in the other.
    RecordStream in(transport("P 1", "9", "Hauler", "17"));
    // The caller owns the vehicle returned. The ASSERT checks here stop the test before a null
    // pointer would be followed.
    const std::unique_ptr<Transport> read = readTransport(in);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->model, nullptr);
    EXPECT_EQ(read->model->name, "Hauler");
    ASSERT_NE(read->inspection, nullptr);
    EXPECT_EQ(read->inspection->Number(), 9u);
    ASSERT_NE(read->owner, nullptr);
    EXPECT_EQ(read->owner->Number(), 17u);
}

TEST_P(TransportsTest, NumberCellsAreReadAsNumbersAndWrittenAsTheNumbersFound) {
    // What is written is the number of the record found, not the cell's text, so "04" becomes 4
    // and "-1" becomes 4294967295. "-4294967295" would wrap to 1 but lies below the accepted
    // range, so it is no number at all.
    struct Case {
        const char* inspectionCell;
        const char* ownerCell;
        const char* inspection;  // as written and shown; nullptr: the row is left out
        const char* owner;
    } cases[] = {
        {"4", "017", "4", "17"},
        {"04", " 17 ", "4", "17"},
        {"+9", "+17", "9", "17"},
        {"4", "-1", "4", "4294967295"},
        {"4", "4294967295", "4", "4294967295"},  // as shown after a load
        {"4", "17a", nullptr, nullptr},
        {"4", "0x11", nullptr, nullptr},
        {"4", "", nullptr, nullptr},
        {"4", "18", nullptr, nullptr},  // no such owner
        {"-4294967295", "17", nullptr, nullptr},
        {"", "17", nullptr, nullptr},
        {"17", "4", nullptr, nullptr},  // each number is looked up in its own table
    };
    for (const Case& c : cases) {
        const VehicleRows rows = {{"P", c.inspectionCell, "Sedan X", c.ownerCell}, kInputRow};
        if (c.inspection == nullptr) {
            // Leaving the row out does not keep the old file: the save goes through and writes a
            // file without records.
            EXPECT_EQ(saved(rows), "") << c.inspectionCell << " " << c.ownerCell;
            continue;
        }
        EXPECT_EQ(saved(rows), transport("P", c.inspection, "Sedan X", c.owner))
            << c.inspectionCell << " " << c.ownerCell;
        EXPECT_EQ(loaded(), (VehicleRows{{"P", c.inspection, "Sedan X", c.owner}, kInputRow}));
    }
}

TEST_P(TransportsTest, ModelCellIsComparedUntrimmedWithTheNameAsRead) {
    // Number cells forgive blanks around them, but a name must match byte for byte, case included.
    // "Sedan  X" finds nothing because the reader joins the words of a stored name with single
    // blanks.
    struct Case {
        const char* cell;
        bool found;
    } cases[] = {
        {"Sedan X", true},  {"Sedan X ", false}, {" Sedan X", false}, {"sedan x", false},
        {"SEDAN X", false}, {"Sedan  X", false}, {"Sedan\tX", false}, {"", false},
    };
    for (const Case& c : cases) {
        // No input row follows here, so the last row of a grid is saved like any other when its
        // keys resolve.
        EXPECT_EQ(saved({{"P", "4", c.cell, "17"}}),
                  c.found ? transport("P", "4", "Sedan X", "17") : "")
            << "[" << c.cell << "]";
    }
}

TEST_P(TransportsTest, PlateIsTrimmedAndAPlateTheFileCannotHoldIsLeftOut) {
    const std::string cyrillic = "\xC0\xC2 123 \xD1";  // letters at both ends stay
    // A plate with a word that begins with '<' would be cut at that word when read back: "A <1"
    // would return as "A". In "A<1 b<" the sign stands inside and at the end of words, so that
    // plate survives.
    const VehicleRows rows = {
        {"  A123BC   77 ", "4", "Sedan X", "17"},
        {"   ", "4", "Sedan X", "17"},
        {"A <1", "4", "Sedan X", "17"},
        {"<A", "4", "Sedan X", "17"},
        {"A<1 b<", "4", "Sedan X", "17"},
        {cyrillic, "9", "M1", "-1"},
        {"A123BC   77", "9", "M1", "17"},  // the same plate again is saved too
        kInputRow,
    };
    // Trimming touches the ends alone, so the three inner blanks reach the file.
    EXPECT_EQ(saved(rows), transport("A123BC   77", "4", "Sedan X", "17") +
                               transport("A<1 b<", "4", "Sedan X", "17") +
                               transport(cyrillic, "9", "M1", "4294967295") +
                               transport("A123BC   77", "9", "M1", "17"));
    // The reader joins words with one blank, so the plate written as "A123BC   77" is shown as
    // "A123BC 77" from the first load on.
    EXPECT_EQ(loaded(), (VehicleRows{{"A123BC 77", "4", "Sedan X", "17"},
                                     {"A<1 b<", "4", "Sedan X", "17"},
                                     {cyrillic, "9", "M1", "4294967295"},
                                     {"A123BC 77", "9", "M1", "17"},
                                     kInputRow}));
}

TEST_P(TransportsTest, ChangedKeyInAReferencedTableLeavesTheOldKeyShownAndTheNextSaveDropsIt) {
    // Each change gives the first record of a referenced table a new key, through that
    // table's own load and save.
    struct Case {
        const char* change;
        const TableInfo* table;  // its key in the first column
        void (*load)(TStringGrid&);
        bool (*save)(const TStringGrid&);
        const char* newKey;
        Row<TransportTable> first;  // the first vehicle as shown afterwards
    } cases[] = {
        {"model renamed",
         tableInfoOf<ModelTable>(),
         loadModels,
         saveModels,
         "Sedan Y",
         {"A1", "4", "Sedan X", "17"}},
        {"owner renumbered",
         tableInfoOf<OwnerTable>(),
         loadOwners,
         saveOwners,
         "18",
         {"A1", "4", "Sedan X", "17"}},
        {"inspection renumbered",
         tableInfoOf<InspectionTable>(),
         loadInspections,
         saveInspections,
         "5",
         {"A1", "4", "Sedan X", "17"}},
    };
    for (const Case& c : cases) {
        // Undoes the key change of the case before, so that each case starts from the same records
        // with one key to change.
        registry_files::writeSmallRegistry();
        saved({{"A1", "4", "Sedan X", "17"}, {"B2", "9", "M1", "-1"}, kInputRow});
        TStringGrid referenced(c.table->columnCount(), 1);
        c.load(referenced);
        // Row 0 holds the first record after the load, and overwriting its key column takes the
        // old key out of that table once it is saved.
        referenced.setCells(c.table->keyColumn, 0, c.newKey);
        ASSERT_TRUE(c.save(referenced)) << c.change;
        // The second vehicle's owner 4294967295 was loaded and saved back with its table.
        const Row<TransportTable> second = {"B2", "9", "M1", "4294967295"};
        loadTransports(grid);
        // Saving a referenced table does not rewrite the vehicles file, so the first vehicle still
        // shows its old key, which now finds nothing.
        EXPECT_EQ(tableRows<TransportTable>(grid), (VehicleRows{c.first, second, kInputRow}))
            << c.change;
        // This save looks the keys up again, and the first vehicle is dropped for its stale key
        // while the second one stays.
        ASSERT_TRUE(saveTransports(grid));
        EXPECT_EQ(readFile("transports.txt"), transport("B2", "9", "M1", "4294967295")) << c.change;
    }
}

TEST_P(TransportsTest, VehicleCarriesItsModelWithTheModelsCategoryAndFuel) {
    fillGrid<TransportTable>(grid, {{"A123BC 77", "4", "Hauler", "17"}});
    {
        // The scope closes with its block, before the categories file is removed. The second
        // vehicle is built under a new scope and must see the files as they are by then.
        ReadingScope scope;
        const Transport vehicle(grid, 0);
        ASSERT_NE(vehicle.model, nullptr);
        EXPECT_EQ(vehicle.model->make, "Gamma");
        ASSERT_NE(vehicle.model->category, nullptr);
        EXPECT_EQ(vehicle.model->category->description, "Trucks");
        ASSERT_NE(vehicle.model->fuel, nullptr);
        EXPECT_EQ(vehicle.model->fuel->energy, 42600000u);
        ASSERT_NE(vehicle.inspection, nullptr);
        EXPECT_EQ(vehicle.inspection->passedOn, "12.03.2024");
        ASSERT_NE(vehicle.owner, nullptr);
        EXPECT_EQ(vehicle.owner->name, "Test Owner");
    }

    // A vehicle needs its model, not the model's references: without the categories file
    // the model still resolves, and the vehicle is saved.
    std::filesystem::remove("categories.txt");
    {
        ReadingScope scope;
        const Transport vehicle(grid, 0);
        ASSERT_NE(vehicle.model, nullptr);
        // The model's own references are resolved one by one, so a missing category leaves the
        // fuel in place.
        EXPECT_EQ(vehicle.model->category, nullptr);
        EXPECT_NE(vehicle.model->fuel, nullptr);
    }
    EXPECT_EQ(saved({{"A123BC 77", "4", "Hauler", "17"}}),
              transport("A123BC 77", "4", "Hauler", "17"));
}

TEST_P(TransportsTest, UnresolvedReferencesShowTheirKeysAsStored) {
    // The file is written directly because a save would leave out the second and third vehicles,
    // whose keys name nothing.
    writeTableFile("transports.txt",
                   transport("A1", "4", "Sedan X", "17") + transport("A2", "5", "Nope", "16") +
                       transport("A3", "x", "", "-") + transport("A4", "9", "M1", "4294967295"));
    EXPECT_EQ(loaded(), (VehicleRows{{"A1", "4", "Sedan X", "17"},
                                     {"A2", "5", "Nope", "16"},
                                     {"A3", "x", "", "-"},
                                     {"A4", "9", "M1", "4294967295"},
                                     kInputRow}));
}

TEST_P(TransportsTest, MissingReferencedFileLeavesItsColumnsKeysAsStored) {
    writeTableFile("transports.txt", transport("A1", "4", "Sedan X", "17"));
    struct Case {
        const char* file;
        Row<TransportTable> row;
        int unresolved;  // the column whose key now names nothing
    } cases[] = {
        {"inspections.txt", {"A1", "4", "Sedan X", "17"}, TransportTable::InspectionNumber},
        {"models.txt", {"A1", "4", "Sedan X", "17"}, TransportTable::ModelName},
        {"owners.txt", {"A1", "4", "Sedan X", "17"}, TransportTable::OwnerNumber},
    };
    for (const Case& c : cases) {
        // Brings back the file the previous case removed, so that one column at a time is
        // unresolved. The vehicles file written before the loop is used by every case.
        registry_files::writeSmallRegistry();
        std::filesystem::remove(c.file);
        EXPECT_EQ(loaded(), (VehicleRows{c.row, kInputRow})) << c.file;
        // The key stays in sight, and the row still fails the rule by that column.
        TStringGrid shown = gridFor<TransportTable>();
        putRow(shown, 0, c.row);
        // Loading hides no fault: the row looks complete, and the check names the column whose key
        // finds no record.
        const RowFault fault = tableInfoOf<TransportTable>()->checkRow(shown, 0);
        EXPECT_EQ(fault.fault, Fault::Unresolved) << c.file;
        EXPECT_EQ(fault.column, c.unresolved) << c.file;
    }
}

TEST_P(TransportsTest, SaveIsRefusedWhenAReferencedFileCannotBeRead) {
    const std::string before = transport("OLD 1", "4", "Sedan X", "17");
    for (const char* file : {"models.txt", "inspections.txt", "owners.txt"}) {
        for (const char* how : {"missing", "a directory", "unreadable"}) {
            if (std::string(how) == "unreadable" && ::geteuid() == 0) continue;  // root reads all
            registry_files::writeSmallRegistry();
            writeTableFile("transports.txt", before);
            // The regular file has to go first, so that a directory or an unreadable file can take
            // its name.
            std::filesystem::remove(file);
            if (std::string(how) == "a directory") std::filesystem::create_directory(file);
            if (std::string(how) == "unreadable") {
                writeTableFile(file, "");
                ASSERT_EQ(::chmod(file, 0), 0);
            }
            // The row's keys are all in the small registry, so the refusal can come from nothing
            // but the spoilt file.
            fillGrid<TransportTable>(grid, {{"NEW 2", "9", "M1", "17"}});
            EXPECT_FALSE(saveTransports(grid)) << file << " " << how;
            EXPECT_EQ(readFile("transports.txt"), before) << file << " " << how;

            // Without an earlier vehicles file, a refused save must not leave a new one behind
            // either.
            std::filesystem::remove("transports.txt");
            EXPECT_FALSE(saveTransports(grid)) << file << " " << how;
            EXPECT_FALSE(exists("transports.txt")) << file << " " << how;
            // Clears away the directory or unreadable file, so that the next round can write a
            // regular one under this name. Removing a file that is already missing is no error.
            std::filesystem::remove(file);
        }
    }
    // Looks for leftovers of all the refused saves at once, since the loops above remove none with
    // a leading dot.
    for (const std::string& name : entries()) {
        EXPECT_NE(name.front(), '.') << "left behind: " << name;
    }
}

TEST_P(TransportsTest, EmptyReferencedFileIsNoReasonToRefuseTheSave) {
    for (const char* file : {"models.txt", "inspections.txt", "owners.txt"}) {
        registry_files::writeSmallRegistry();
        writeTableFile("transports.txt", transport("OLD 1", "4", "Sedan X", "17"));
        writeTableFile(file, "");
        // An empty file can be read and simply holds no records, so a key of this row finds
        // nothing. The save succeeds and replaces the old vehicle with an empty file, where a
        // missing file would have stopped it.
        fillGrid<TransportTable>(grid, {{"NEW 2", "9", "M1", "17"}, kInputRow});
        EXPECT_TRUE(saveTransports(grid)) << file;
        EXPECT_EQ(readFile("transports.txt"), "") << file;
    }
}

TEST_P(TransportsTest, FileCutShortKeepsOnlyRecordsWhoseOwnerFieldBegan) {
    const std::string whole = transport("A1", "4", "Sedan X", "17");
    const Row<TransportTable> first = {"A1", "4", "Sedan X", "17"};
    // Ends with the line feed behind the model's break. That one unread byte is enough for the
    // owner field to begin, and it reads as empty; a file that stops within the model has no owner
    // field, and its record is dropped.
    const std::string upToOwner = "B2" + kBreak + "9" + kBreak + "M1" + kBreak;
    struct Case {
        std::string tail;
        VehicleRows rows;
    } cases[] = {
        {"B2", {first, kInputRow}},
        {"B2" + kBreak + "9", {first, kInputRow}},
        {"B2" + kBreak + "9" + kBreak + "M1", {first, kInputRow}},
        {"B2" + kBreak + "9" + kBreak + "M1\n", {first, kInputRow}},
        // Ends right after the model: an empty owner key, which finds nobody.
        {upToOwner, {first, {"B2", "9", "M1", ""}, kInputRow}},
        // Ends inside the owner field: the number still reads, with or without a line feed.
        {upToOwner + "4294967295", {first, {"B2", "9", "M1", "4294967295"}, kInputRow}},
        {upToOwner + "17\n", {first, {"B2", "9", "M1", "17"}, kInputRow}},
    };
    for (const Case& c : cases) {
        // A field without a break is read with a trailing blank, so the owner "17" arrives as "17
        // ", yet the cell is expected to show "17".
        writeTableFile("transports.txt", whole + c.tail);
        EXPECT_EQ(loaded(), c.rows) << c.tail;
    }
}

TEST_P(TransportsTest, EveryRowLooksUpItsReferencesTheEmptyInputRowIncluded) {
    // A hand-edited models file may hold a model without a name; an empty row finds it.
    writeTableFile("models.txt", registry_files::model("", "Nameless", "F", "B", "Diesel"));
    fillGrid<TransportTable>(grid, {{"P", "4", "", "17"}, kInputRow});
    {
        ReadingScope scope;
        // Row 1 is the input row. Its empty model cell matches the nameless model, while an empty
        // text is no number and finds neither inspection nor owner.
        const Transport input(grid, 1);
        ASSERT_NE(input.model, nullptr);
        EXPECT_EQ(input.model->make, "Nameless");
        EXPECT_EQ(input.inspection, nullptr);
        EXPECT_EQ(input.owner, nullptr);
    }
    // The first row is saved although its model cell is empty, because that name resolves. The
    // input row finds the same model but still gives no record.
    EXPECT_EQ(saved({{"P", "4", "", "17"}, kInputRow}), transport("P", "4", "", "17"));
}

TEST_P(TransportsTest, MissingOrEmptyVehiclesFileShowsTheInputRowAlone) {
    // The null entry stands for no file and must come first, before a later round creates one. The
    // cast gives the braced list a single element type.
    for (const char* content : {static_cast<const char*>(nullptr), "", " \r\n\t"}) {
        if (content) writeTableFile("transports.txt", content);
        // Leftover rows in the grid show that a load replaces what was there instead of adding to
        // it.
        fillGrid<TransportTable>(grid, {{"stale", "1", "2", "3"}, {"x", "y", "z", "w"}});
        loadTransports(grid);
        EXPECT_EQ(tableRows<TransportTable>(grid), (VehicleRows{kInputRow}))
            << (content ? content : "(missing)");
    }
}

TEST_P(TransportsTest, DamagedReferencedFileResolvesOnlyTheRecordsBeforeTheDamage) {
    // A hand-edited owners file whose second number is not a number: reading it stops there.
    writeTableFile("owners.txt", registry_files::owner(17, true, "First", "", "") + "x 1\nSecond" +
                                     kBreak + kBreak + "\n" + kBreak +
                                     registry_files::owner(18, true, "Third", "", ""));
    writeTableFile("transports.txt",
                   transport("A1", "4", "M1", "17") + transport("A2", "4", "M1", "18"));
    // Both vehicles stay in view with their owner keys as stored, whether or not a key finds its
    // owner.
    EXPECT_EQ(loaded(), (VehicleRows{{"A1", "4", "M1", "17"}, {"A2", "4", "M1", "18"}, kInputRow}));
}
