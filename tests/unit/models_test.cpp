/*
 * Checks that rows of the model grid are saved to models.txt, loaded back and found by name, and
 * that their category and fuel keys are resolved against categories.txt and fuels.txt. A test puts
 * rows into the shared grid or writes the table files by hand, then calls saveModels, loadModels
 * or findModel and compares file bytes, grid rows or found objects. All files have relative names,
 * so the current directory is the state that joins a save to a later load. Tests that spoil a
 * referenced file first call writeSmallRegistry, so that one case does not affect the next.
 */
#include "tables/models.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "GridRows.h"
#include "LookupModes.h"
#include "RegistryFiles.h"
#include "WorkDir.h"

namespace {
using registry_files::kBreak;
using registry_files::model;
using registry_files::writeTableFile;

// Closes the expected rows of a load. Given to a save it adds nothing to the file, because its
// texts are blank.
const Row<ModelTable> kInputRow;  // the empty row a grid ends with
using ModelRows = RowsOf<ModelTable>;

class ModelsTest : public LookupModesTest<ModelTable> {};

// Runs the whole suite once for each value of lookupModes(), so an expectation placed here has to
// hold in all of those modes.
INSTANTIATE_TEST_SUITE_P(Lookups, ModelsTest, lookupModes(), lookupModeName);
}  // namespace

TEST_P(ModelsTest, WorkedExampleIsStoredAsTenLinesAndLoadsBack) {
    EXPECT_EQ(saved({{"M1", "Alpha", "Beta Motors", " B ", "Diesel"}, kInputRow}),
              "M1\n<br/>\nAlpha\n<br/>\nBeta Motors\n<br/>\nB\n<br/>\nDiesel\n<br/>\n");
    EXPECT_EQ(loaded(), (ModelRows{{"M1", "Alpha", "Beta Motors", "B", "Diesel"}, kInputRow}));
}

TEST_P(ModelsTest, ReferencesAreLookedUpAsEachFinderSaysAndWrittenAsFound) {
    // When categoryId is null the expected file is empty and fuelName is not read.
    struct Case {
        const char* categoryCell;
        const char* fuelCell;
        const char* categoryId;  // as written; nullptr: the row is left out
        const char* fuelName;
    } cases[] = {
        {"B", "Diesel", "B", "Diesel"},
        {"  B\t", "Diesel", "B", "Diesel"},  // the category finder trims its key
        {"b", "Diesel", nullptr, nullptr},
        {"B", " Diesel", nullptr, nullptr},  // the fuel finder does not
        {"B", "Diesel ", nullptr, nullptr},
        {"B", "diesel", nullptr, nullptr},
        // Stored with runs of blanks, these come back from their files with one blank.
        {"Light truck", "Bio diesel", "Light truck", "Bio diesel"},
        {"Light   truck", "Diesel", nullptr, nullptr},
        {"B", "Bio   diesel", nullptr, nullptr},
        {"", "Diesel", nullptr, nullptr},
        {"B", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The first three texts are valid, so an empty file can only mean that one of the two
        // references was not found.
        const std::string expected =
            c.categoryId ? model("M", "Mk", "F", c.categoryId, c.fuelName) : "";
        EXPECT_EQ(saved({{"M", "Mk", "F", c.categoryCell, c.fuelCell}}), expected)
            << "[" << c.categoryCell << "] [" << c.fuelCell << "]";
    }
}

TEST_P(ModelsTest, RowWithBlankOrUnstorableTextIsLeftOut) {
    // The first three rows each have one blank text, and the next three each have a text with a
    // word that begins with '<', which a reader would take for a break. In the seventh row '<'
    // stands inside or at the end of a word, as in "a<b" and "c<", and that row is kept.
    const ModelRows rows = {
        {"  ", "Alpha", "Beta", "B", "Diesel"},   {"M2", "", "Beta", "B", "Diesel"},
        {"M3", "Alpha", "\t", "B", "Diesel"},     {"<M4", "Alpha", "Beta", "B", "Diesel"},
        {"M5", "Al <pha", "Beta", "B", "Diesel"}, {"M6", "Alpha", "<", "B", "Diesel"},
        {"M<7", "a<b", "c<", "B", "Diesel"},      kInputRow,
    };
    EXPECT_EQ(saved(rows), model("M<7", "a<b", "c<", "B", "Diesel"));
    EXPECT_EQ(loaded(), (ModelRows{{"M<7", "a<b", "c<", "B", "Diesel"}, kInputRow}));
}

TEST_P(ModelsTest, UnresolvedReferenceShowsItsKeyAndIsDroppedAtTheNextSave) {
    // Written past saveModels, which would leave out the first two rows: Z names no category and
    // Gas no fuel.
    registry_files::writeRows<ModelTable>({{"Gone", "A", "F", "Z", "Diesel"},
                                           {"NoFuel", "A", "F", "B", "Gas"},
                                           {"Kept", "A", "F", "C", "Petrol"}});
    loadModels(grid);
    EXPECT_EQ(tableRows<ModelTable>(grid), (ModelRows{{"Gone", "A", "F", "Z", "Diesel"},
                                                      {"NoFuel", "A", "F", "B", "Gas"},
                                                      {"Kept", "A", "F", "C", "Petrol"},
                                                      kInputRow}));
    ASSERT_TRUE(saveModels(grid));
    EXPECT_EQ(readFile("models.txt"), model("Kept", "A", "F", "C", "Petrol"));

    // Typing an existing key over the one that names nothing keeps the row.
    grid.setCells(3, 0, "C");
    // The earlier save took no rows out of the grid, so Gone is still row 0 and column 3 is its
    // category key. With C it resolves and is written again, while NoFuel is still left out.
    ASSERT_TRUE(saveModels(grid));
    EXPECT_EQ(readFile("models.txt"),
              model("Gone", "A", "F", "C", "Diesel") + model("Kept", "A", "F", "C", "Petrol"));
}

TEST_P(ModelsTest, MissingReferencedFileLeavesItsColumnsKeysAsStored) {
    struct Case {
        const char* file;
        ModelRows rows;
    } cases[] = {
        {"categories.txt",
         {{"Sedan X", "Alpha", "Beta Motors", "B", "Petrol"},
          {"M1", "Alpha", "Beta Motors", "B", "Diesel"},
          {"Hauler", "Gamma", "Delta Works", "C", "Diesel"},
          kInputRow}},
        {"fuels.txt",
         {{"Sedan X", "Alpha", "Beta Motors", "B", "Petrol"},
          {"M1", "Alpha", "Beta Motors", "B", "Diesel"},
          {"Hauler", "Gamma", "Delta Works", "C", "Diesel"},
          kInputRow}},
    };
    for (const Case& c : cases) {
        // Puts back the file removed by the previous case, so that just one is missing at a time.
        // The expected rows are the same for both, since a key that cannot be looked up is shown
        // as stored.
        registry_files::writeSmallRegistry();
        std::filesystem::remove(c.file);
        EXPECT_EQ(loaded(), c.rows) << c.file;
    }
}

TEST_P(ModelsTest, SaveIsRefusedWhenAReferencedFileCannotBeRead) {
    const std::string before = readFile("models.txt");
    for (const char* file : {"categories.txt", "fuels.txt"}) {
        for (const char* how : {"missing", "a directory", "unreadable"}) {
            if (std::string(how) == "unreadable" && ::geteuid() == 0) continue;  // root reads all
            // Also brings back models.txt, which the previous pass removed; the comparison with
            // the earlier bytes relies on that.
            registry_files::writeSmallRegistry();
            std::filesystem::remove(file);
            if (std::string(how) == "a directory") std::filesystem::create_directory(file);
            if (std::string(how) == "unreadable") {
                // An empty file alone would not stop the save, as the next test shows, so the
                // refusal has to come from the mode 0 set below.
                writeTableFile(file, "");
                ASSERT_EQ(::chmod(file, 0), 0);
            }
            fillGrid<ModelTable>(grid, {{"M9", "Alpha", "Beta", "B", "Diesel"}});
            EXPECT_FALSE(saveModels(grid)) << file << " " << how;
            EXPECT_EQ(readFile("models.txt"), before) << file << " " << how;

            // The second attempt starts without models.txt, to show that a refused save does not
            // create it either.
            std::filesystem::remove("models.txt");
            EXPECT_FALSE(saveModels(grid)) << file << " " << how;
            EXPECT_FALSE(exists("models.txt")) << file << " " << how;
            // Clears the directory or the unreadable file, so that the next writeSmallRegistry can
            // put an ordinary file there.
            std::filesystem::remove(file);
        }
    }
    for (const std::string& name : entries()) {
        EXPECT_NE(name.front(), '.') << "left behind: " << name;
    }
}

TEST_P(ModelsTest, EmptyReferencedFileIsNoReasonToRefuseTheSave) {
    for (const char* file : {"categories.txt", "fuels.txt"}) {
        registry_files::writeSmallRegistry();
        // An empty file is readable and holds no records, unlike a missing one. The row's key then
        // finds nothing and the row is left out, but the save succeeds and replaces the old models
        // with an empty file.
        writeTableFile(file, "");
        fillGrid<ModelTable>(grid, {{"M9", "Alpha", "Beta", "B", "Diesel"}, kInputRow});
        EXPECT_TRUE(saveModels(grid)) << file;
        EXPECT_TRUE(exists("models.txt")) << file;
        EXPECT_EQ(readFile("models.txt"), "") << file;
    }
}

TEST_P(ModelsTest, FileCutShortKeepsOnlyRecordsWhoseFifthFieldBegan) {
    const std::string whole = model("M1", "Alpha", "Beta Motors", "B", "Diesel");
    const Row<ModelTable> first = {"M1", "Alpha", "Beta Motors", "B", "Diesel"};
    const std::string upToKey = "M2" + kBreak + "Mk" + kBreak + "F" + kBreak + "C" + kBreak;
    // A record is kept once the break after its fourth field has been read. The tail ending in "C"
    // without a break is dropped; with the break added it is kept, with an empty fuel key.
    struct Case {
        std::string tail;
        ModelRows rows;
    } cases[] = {
        {"M2", {first, kInputRow}},
        {"M2" + kBreak + "Mk" + kBreak, {first, kInputRow}},
        {"M2" + kBreak + "Mk" + kBreak + "F" + kBreak + "C", {first, kInputRow}},
        // Ends right after the fourth field: an empty fuel key, which finds no fuel.
        {upToKey, {first, {"M2", "Mk", "F", "C", ""}, kInputRow}},
        // Ends inside the fifth: the key keeps a trailing blank, and the fuel finder does
        // not trim, so it finds nothing either.
        {upToKey + "Diesel", {first, {"M2", "Mk", "F", "C", "Diesel "}, kInputRow}},
        {upToKey + "Diesel\n", {first, {"M2", "Mk", "F", "C", "Diesel "}, kInputRow}},
    };
    for (const Case& c : cases) {
        writeTableFile("models.txt", whole + c.tail);
        EXPECT_EQ(loaded(), c.rows) << c.tail;
    }
}

TEST_P(ModelsTest, EveryRowLooksUpBothReferencesTheEmptyInputRowIncluded) {
    // Hand-edited files may hold an empty identifier and an empty fuel name; an empty row
    // then finds them, which shows that its lookups were made.
    writeTableFile("categories.txt", registry_files::category("", "No identifier"));
    writeTableFile("fuels.txt", registry_files::fuel(7, ""));
    fillGrid<ModelTable>(grid, {{"M", "Mk", "F", "", ""}, kInputRow});
    {
        ReadingScope scope;
        // Row 1 is the empty input row. Both pointers being set shows that the constructor looks
        // up empty keys too.
        const Model input(grid, 1);
        ASSERT_NE(input.category, nullptr);
        EXPECT_EQ(input.category->description, "No identifier");
        ASSERT_NE(input.fuel, nullptr);
        EXPECT_EQ(input.fuel->energy, 7u);
    }
    // Empty keys that find a record count as resolved, so the first row is written. The input row
    // finds the same two records but is still left out for its blank texts.
    EXPECT_EQ(saved({{"M", "Mk", "F", "", ""}, kInputRow}), model("M", "Mk", "F", "", ""));
}

TEST_P(ModelsTest, FindModelComparesTheUntrimmedKeyWithTheNameAsRead) {
    const std::string cyrillic =
        "\xC0\xE2\xF2\xEE\xE1\xF3\xF1";  // a name with letters at both ends
    // Called for the file it writes; the bytes it returns are not needed here.
    saved({{"M1", "First", "F", "B", "Diesel"},
           {"M1", "Second", "F", "C", "Petrol"},
           {"Big   Bus", "Omega", "F", "C", "Diesel"},
           {cyrillic, "Zeta", "F", "B", "Petrol"},
           kInputRow});
    struct Case {
        std::string key;
        const char* make;  // nullptr: not found
    } cases[] = {
        {"M1", "First"},  // the first of two with the same name
        {" M1", nullptr},       {"M1 ", nullptr},   {"m1", nullptr},
        {"Big Bus", "Omega"},  // written with the run, read back with one blank
        {"Big   Bus", nullptr}, {cyrillic, "Zeta"}, {"", nullptr},
    };
    for (const Case& c : cases) {
        // Each key is looked up without a ReadingScope and again inside one, and the answer must
        // not differ.
        for (bool oneReading : {false, true}) {
            std::optional<ReadingScope> scope;
            if (oneReading) scope.emplace();
            const std::unique_ptr<Model> found = findModel(c.key);
            if (c.make == nullptr) {
                EXPECT_EQ(found, nullptr) << "[" << c.key << "]";
                continue;
            }
            ASSERT_NE(found, nullptr) << "[" << c.key << "]";
            EXPECT_EQ(found->make, c.make);
        }
    }
}

TEST_P(ModelsTest, FoundModelCarriesItsOwnCategoryAndFuel) {
    // Written directly because a save would drop Orphan, whose two keys name nothing.
    registry_files::writeRows<ModelTable>(
        {{"Hauler", "Gamma", "Delta Works", "C", "Diesel"}, {"Orphan", "A", "F", "Z", "Gas"}});
    for (bool oneReading : {false, true}) {
        std::optional<ReadingScope> scope;
        if (oneReading) scope.emplace();
        const std::unique_ptr<Model> hauler = findModel("Hauler");
        ASSERT_NE(hauler, nullptr);
        ASSERT_NE(hauler->category, nullptr);
        // Compares a field other than the key, which shows that the record itself was attached and
        // not just its identifier.
        EXPECT_EQ(hauler->category->description, "Trucks");
        ASSERT_NE(hauler->fuel, nullptr);
        EXPECT_EQ(hauler->fuel->energy, 42600000u);

        // A model whose references do not resolve is still found, without them.
        const std::unique_ptr<Model> orphan = findModel("Orphan");
        ASSERT_NE(orphan, nullptr);
        EXPECT_EQ(orphan->category, nullptr);
        EXPECT_EQ(orphan->fuel, nullptr);
    }
}

TEST_P(ModelsTest, DamagedReferencedFileResolvesOnlyTheRecordsBeforeTheDamage) {
    // A hand-edited fuels file whose second energy is not a number: reading it stops there.
    writeTableFile("fuels.txt", registry_files::fuel(1, "Diesel") + "lots\nPetrol" + kBreak +
                                    registry_files::fuel(2, "Gas"));
    writeTableFile("models.txt", model("M1", "A", "F", "B", "Diesel") +
                                     model("M2", "A", "F", "B", "Petrol") +
                                     model("M3", "A", "F", "B", "Gas"));
    // Damage in the fuels file costs no model its row: a fuel key that finds nothing is shown as
    // stored, even for Gas, whose own record is well formed but stands after the damage.
    EXPECT_EQ(loaded(), (ModelRows{{"M1", "A", "F", "B", "Diesel"},
                                   {"M2", "A", "F", "B", "Petrol"},
                                   {"M3", "A", "F", "B", "Gas"},
                                   kInputRow}));
}
