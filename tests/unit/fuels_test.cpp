/*
 * Checks how fuel rows travel between a grid, the file fuels.txt and the finder. Most tests write
 * rows or raw bytes, then compare the file and the loaded grid with exact expected text; others
 * ask findFuel about the same file. A grid row holds the name before the energy, while a record in
 * the file has the energy first. Loaded grids end in one blank row for input, which is why
 * expected rows close with two empty cells.
 */
#include "tables/fuels.h"

#include <gtest/gtest.h>

#include "GridRows.h"
#include "NumberCases.h"
#include "WorkDir.h"

namespace {
// Ends each record: the line end after the name, then a line with the break word.
const std::string kBreak = "\n<br/>\n";

class FuelsTest : public WorkDirTest {
  protected:
    // Goes through the file, so the result shows what the writing and the reading do together; the
    // file stays for a test to look at.
    static Rows saveAndLoad(const RowsOf<FuelTable>& rows) {
        return saveThenLoad<FuelTable>(rows, saveFuels, loadFuels);
    }
    static Rows load() { return loadRows<FuelTable>(loadFuels); }
};
}  // namespace

// Traces the rules on five rows. "-1" wraps to 4294967295, "abc" counts as 0, and " Petrol " loses
// its outer blanks. The last two rows have no name and are left out, even the one with 100, so
// three records of three lines remain.
TEST_F(FuelsTest, WorkedExampleIsWrittenAsNineLinesAndLoadsAsThreeRows) {
    const Rows loaded =
        saveAndLoad({{"Diesel", "440"}, {" Petrol ", "-1"}, {"Gas", "abc"}, {"", "100"}, {"", ""}});
    EXPECT_EQ(readFile("fuels.txt"),
              "440\nDiesel" + kBreak + "4294967295\nPetrol" + kBreak + "0\nGas" + kBreak);
    EXPECT_EQ(loaded, (Rows{{"Diesel", "440"}, {"Petrol", "4294967295"}, {"Gas", "0"}, {"", ""}}));
}

// The order differs from that in the file, where the energy stands first.
TEST_F(FuelsTest, ValueConstructorTakesNameThenEnergy) {
    const Fuel fuel("Diesel", 440u);
    EXPECT_EQ(fuel.name, "Diesel");
    EXPECT_EQ(fuel.energy, 440u);
    EXPECT_EQ(formatFuel(fuel), "440\nDiesel" + kBreak);
}

TEST_F(FuelsTest, EnergyCellIsWrittenAndShownByTheNumberRule) {
    for (const NumberCellCase& c : kNumberCellCases) {
        SCOPED_TRACE(std::string("energy cell \"") + c.cell + '"');
        const Rows loaded = saveAndLoad({{"F", c.cell}});
        const std::string shown = AnsiString(c.number).str();
        EXPECT_EQ(readFile("fuels.txt"), shown + "\nF" + kBreak);
        EXPECT_EQ(loaded, (Rows{{"F", shown}, {"", ""}}));
    }
}

// 4294967291 would show as -5 if it passed through a signed 32-bit number, and 2147483648 is the
// first value beyond that range. Saving what was shown must give back the same bytes.
TEST_F(FuelsTest, ShownEnergiesAboveTheSignedRangeSaveBackUnchanged) {
    const std::string file = "4294967291\nA" + kBreak + "2147483648\nB" + kBreak + "4294967295\nC" +
                             kBreak + "0\nD" + kBreak;
    writeFile("fuels.txt", file);
    TStringGrid grid = gridFor<FuelTable>();
    loadFuels(grid);
    EXPECT_EQ(
        gridRows(grid),
        (Rows{
            {"A", "4294967291"}, {"B", "2147483648"}, {"C", "4294967295"}, {"D", "0"}, {"", ""}}));
    ASSERT_TRUE(saveFuels(grid));
    EXPECT_EQ(readFile("fuels.txt"), file);
}

// Only a word that begins with '<' ends a name, so "a<b c<" is kept. Blanks inside a name are
// written as typed, but the reader joins words with one blank, so "Liquid   gas" comes back as
// "Liquid gas".
TEST_F(FuelsTest, NameDecidesWhetherARowIsWrittenAndIsWrittenTrimmed) {
    struct Case {
        const char* cell;
        const char* written;  // nullptr: the row is left out
        const char* shown;
    } cases[] = {
        {"Diesel", "Diesel", "Diesel"},
        {"  Liquid   gas \t", "Liquid   gas", "Liquid gas"},
        {"a<b c<", "a<b c<", "a<b c<"},
        {"\xC4\xE8\xE7\xE5\xEB\xFC", "\xC4\xE8\xE7\xE5\xEB\xFC", "\xC4\xE8\xE7\xE5\xEB\xFC"},
        {"", nullptr, nullptr},
        {" \t ", nullptr, nullptr},
        // The reader would end the name at such a word and misread every later record.
        {"Diesel <b>", nullptr, nullptr},
        {"<", nullptr, nullptr},
        {"Diesel\n<br/>\n7", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("name cell \"") + c.cell + '"');
        // The Wood row comes second to show that the record after the tested one is read
        // correctly.
        const Rows loaded = saveAndLoad({{c.cell, "5"}, {"Wood", "9"}});
        if (c.written == nullptr) {
            EXPECT_EQ(readFile("fuels.txt"), "9\nWood" + kBreak);
            EXPECT_EQ(loaded, (Rows{{"Wood", "9"}, {"", ""}}));
        } else {
            EXPECT_EQ(readFile("fuels.txt"),
                      std::string("5\n") + c.written + kBreak + "9\nWood" + kBreak);
            EXPECT_EQ(loaded, (Rows{{c.shown, "5"}, {"Wood", "9"}, {"", ""}}));
        }
    }
}

// Reading is stricter than the rule for cells: "-5" is refused here, though a cell with "-1" can
// be saved. 4294967296 is one more than 32 bits hold. Records before the bad place stay, those
// after it are lost, for the finder as well.
TEST_F(FuelsTest, EnergyPositionWithoutANumberStopsTheReadingThere) {
    for (const char* bad : {"abc", "-5", "+5", "4294967296", "<br/>", "x12"}) {
        SCOPED_TRACE(std::string("energy position \"") + bad + '"');
        writeFile("fuels.txt",
                  "440\nDiesel" + kBreak + bad + "\nGas" + kBreak + "7\nWood" + kBreak);
        EXPECT_EQ(load(), (Rows{{"Diesel", "440"}, {"", ""}}));
        EXPECT_NE(findFuel("Diesel"), nullptr);
        EXPECT_EQ(findFuel("Wood"), nullptr);
    }
}

TEST_F(FuelsTest, BreakWordInAHandEditedNameShiftsTheRestIntoTheEnergyPosition) {
    // "Diesel <x y": the name ends at "<x", and "y" stands where the next energy belongs.
    writeFile("fuels.txt", "440\nDiesel <x y" + kBreak + "7\nWood" + kBreak);
    EXPECT_EQ(load(), (Rows{{"Diesel", "440"}, {"", ""}}));
    // When the rest is a number, it is read as the next energy and the break as an empty name.
    writeFile("fuels.txt", "440\nDiesel <x 12" + kBreak + "7\nWood" + kBreak);
    // The stray record with 12 uses up the break, so Wood is read in its proper place again.
    EXPECT_EQ(load(), (Rows{{"Diesel", "440"}, {"", "12"}, {"Wood", "7"}, {"", ""}}));
}

TEST_F(FuelsTest, FileCutShortKeepsOnlyWhatTheReaderCanComplete) {
    struct Case {
        std::string bytes;
        Rows rows;
    } cases[] = {
        {"", {{"", ""}}},
        {" \n\t\r\n", {{"", ""}}},
        // Ends with the digits of a number: no record for it.
        {"440", {{"", ""}}},
        {"440\nDiesel" + kBreak + "7", {{"Diesel", "440"}, {"", ""}}},
        // A number and white space only: a record with an empty name.
        {"440\n", {{"", "440"}, {"", ""}}},
        // Ends inside the name: its words, each followed by one blank.
        {"440\nLiquid gas\n", {{"Liquid gas ", "440"}, {"", ""}}},
        {"440\nLiquid gas", {{"Liquid gas ", "440"}, {"", ""}}},
        {"440\nDiesel\n<br/>", {{"Diesel", "440"}, {"", ""}}},
        {"440\r\nDiesel\r\n<br/>\r\n7\r\nGas\r\n<br/>\r\n",
         {{"Diesel", "440"}, {"Gas", "7"}, {"", ""}}},
    };
    // The cases differ mainly in where the bytes end: a break word needs no line end after it, and
    // a carriage return counts as white space.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeFile("fuels.txt", c.bytes);
        EXPECT_EQ(load(), c.rows);
    }
}

TEST_F(FuelsTest, MissingFileLoadsAsTheInputRowAndFindsNothing) {
    EXPECT_EQ(load(), (Rows{{"", ""}}));
    EXPECT_EQ(findFuel("Diesel"), nullptr);
    // The blank input row is no record, so an empty key finds nothing.
    EXPECT_EQ(findFuel(""), nullptr);
}

TEST_F(FuelsTest, DuplicateNamesAreAllSavedAndTheFinderReturnsTheFirst) {
    const Rows loaded = saveAndLoad({{"Gas", "1"}, {"Gas", "2"}});
    EXPECT_EQ(loaded, (Rows{{"Gas", "1"}, {"Gas", "2"}, {"", ""}}));
    // Both ways of looking up must agree on the first match. A failed ASSERT leaves only the
    // lambda, not the test.
    inBothLookupModes([] {
        auto found = findFuel("Gas");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->energy, 1u);
    });
}

TEST_F(FuelsTest, FinderComparesTheUntrimmedKeyByteForByte) {
    writeFile("fuels.txt",
              "440\nDiesel" + kBreak + "46\nLiquid   gas" + kBreak + "0\n\xC3\xE0\xE7" + kBreak);
    struct Case {
        const char* key;
        // No value means that no record may be found, which differs from a record whose energy is
        // 0.
        std::optional<std::uint32_t> energy;
    } cases[] = {
        {"Diesel", 440u},
        {"diesel", std::nullopt},
        {" Diesel", std::nullopt},
        {"Diesel ", std::nullopt},
        {"Liquid gas", 46u},  // the stored side comes back with one blank
        {"Liquid   gas", std::nullopt},
        {"\xC3\xE0\xE7", 0u},
        {"", std::nullopt},
    };
    inBothLookupModes([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("key \"") + c.key + '"');
            auto found = findFuel(c.key);
            // Fatal, so that the energy is compared only when a record was both expected and
            // found.
            ASSERT_EQ(found != nullptr, c.energy.has_value());
            if (found) {
                EXPECT_EQ(found->energy, *c.energy);
            }
        }
    });
}
