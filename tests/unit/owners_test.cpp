/*
 * Checks how owner rows are written to owners.txt, loaded back into a grid and found by number.
 * Tests go through saveAndLoad, or write the file by hand and load it, and often compare both the
 * bytes and the rows shown, because the two can differ: the file keeps a run of blanks that the
 * grid shows as one. A loaded grid is expected to end with an empty input row. The finder is tried
 * in both lookup modes where the order of duplicates or the reading of the key matters.
 */
#include "tables/owners.h"

#include <gtest/gtest.h>

#include "GridRows.h"
#include "NumberCases.h"
#include "WorkDir.h"

namespace {
// Begins with the line feed that ends the text before it, so an empty text still leaves an empty
// line in the file.
const std::string kBreak = "\n<br/>\n";
// The number and the flag share the first line, and the telephone has one more line feed before
// it, which makes eight lines.
const std::string kOwner17 =
    "17 1\nTest Owner" + kBreak + "12 Main Street" + kBreak + "\n555 0102" + kBreak;

class OwnersTest : public WorkDirTest {
  protected:
    // Static, since nothing passes through the fixture: the save and the load are joined only by
    // owners.txt in the current directory.
    static Rows saveAndLoad(const RowsOf<OwnerTable>& rows) {
        return saveThenLoad<OwnerTable>(rows, saveOwners, loadOwners);
    }
    static Rows load() { return loadRows<OwnerTable>(loadOwners); }
};
}  // namespace

TEST_F(OwnersTest, WorkedExampleIsWrittenAsEightLines) {
    const Rows loaded = saveAndLoad(
        {{"17", "Test Owner", "12 Main Street", "555 0102", "1"}, {"18", "Firm", "", "", "0"}});
    // The flag is the last cell of a row but stands on the first line of its record. The empty
    // address and telephone of Firm keep their lines and breaks, so both records have eight lines.
    EXPECT_EQ(readFile("owners.txt"),
              "17 1\nTest Owner\n<br/>\n12 Main Street\n<br/>\n\n555 0102\n<br/>\n"
              "18 0\nFirm\n<br/>\n\n<br/>\n\n\n<br/>\n");
    EXPECT_EQ(loaded, (Rows{{"17", "Test Owner", "12 Main Street", "555 0102", "1"},
                            {"18", "Firm", "", "", "0"},
                            {"", "", "", "", ""}}));
}

TEST_F(OwnersTest, ValueConstructorTakesNumberNameAddressPhoneFlag) {
    const Owner owner(17u, "Test Owner", "12 Main Street", "555 0102", true);
    EXPECT_EQ(owner.Number(), 17u);
    EXPECT_EQ(owner.name, "Test Owner");
    EXPECT_EQ(owner.address, "12 Main Street");
    EXPECT_EQ(owner.phone, "555 0102");
    EXPECT_TRUE(owner.isPerson);
    EXPECT_EQ(formatOwner(owner), kOwner17);
}

TEST_F(OwnersTest, NumberCellIsTakenByTheNumberRuleAndZeroLeavesTheRowOut) {
    for (const NumberCellCase& c : kNumberCellCases) {
        SCOPED_TRACE(std::string("number cell \"") + c.cell + '"');
        const Rows loaded = saveAndLoad({{c.cell, "N", "A", "P", "1"}});
        // The expected text is built from the number and not from the cell, because the file and
        // the grid get the number as printed, whatever the cell looked like.
        const std::string shown = AnsiString(c.number).str();
        if (c.number == 0) {
            // A number of zero leaves out the only row, so the save still succeeds but writes an
            // empty file.
            EXPECT_EQ(readFile("owners.txt"), "");
            EXPECT_EQ(loaded, (Rows{{"", "", "", "", ""}}));
        } else {
            EXPECT_EQ(readFile("owners.txt"),
                      shown + " 1\nN" + kBreak + "A" + kBreak + "\nP" + kBreak);
            EXPECT_EQ(loaded, (Rows{{shown, "N", "A", "P", "1"}, {"", "", "", "", ""}}));
        }
    }
}

TEST_F(OwnersTest, FlagCellIsTrueOnlyForATrimmedOne) {
    for (const FlagCellCase& c : kFlagCellCases) {
        SCOPED_TRACE(std::string("flag cell \"") + c.cell + '"');
        const char* digit = c.flag ? "1" : "0";
        const Rows loaded = saveAndLoad({{"5", "N", "", "", c.cell}});
        // The two breaks in a row end the name and the empty address; the line feed and the last
        // break belong to the empty telephone.
        EXPECT_EQ(readFile("owners.txt"),
                  std::string("5 ") + digit + "\nN" + kBreak + kBreak + "\n" + kBreak);
        EXPECT_EQ(loaded, (Rows{{"5", "N", "", "", digit}, {"", "", "", "", ""}}));
    }
}

TEST_F(OwnersTest, FlagInTheFileIsTrueOnlyForTheNumberOne) {
    struct Case {
        const char* flag;
        const char* shown;
    } cases[] = {{"1", "1"}, {"0", "0"}, {"2", "0"}, {"01", "1"}};
    // The flag is read as a number, so "01" is true and "2" is false. Saving writes what the grid
    // shows, so after one load and save "01" has become 1 and "2" has become 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flag \"") + c.flag + '"');
        const std::string tail = "\nN" + kBreak + "A" + kBreak + "\nP" + kBreak;
        writeFile("owners.txt", std::string("5 ") + c.flag + tail);
        TStringGrid grid = gridFor<OwnerTable>();
        loadOwners(grid);
        EXPECT_EQ(gridRows(grid), (Rows{{"5", "N", "A", "P", c.shown}, {"", "", "", "", ""}}));
        ASSERT_TRUE(saveOwners(grid));
        EXPECT_EQ(readFile("owners.txt"), std::string("5 ") + c.shown + tail);
    }
}

TEST_F(OwnersTest, TextsDecideWhetherARowIsWrittenAndAreWrittenTrimmed) {
    // In the first case "  Ivan   Petrov " is written without its outer blanks but with the inner
    // run of three, and is shown with one blank after loading. One bad text is enough to leave a
    // row out: "a<b" and "c<" can be stored, but "<<x" beside them cannot.
    struct Case {
        Row<OwnerTable> row;
        const char* written;  // nullptr: the row is left out
        Rows::value_type shown;
    } cases[] = {
        {{"3", "  Ivan   Petrov ", " Main  St ", " 555  01 ", "1"},
         "3 1\nIvan   Petrov\n<br/>\nMain  St\n<br/>\n\n555  01\n<br/>\n",
         {"3", "Ivan Petrov", "Main St", "555 01", "1"}},
        // Windows-1251 letters at the ends of a value are not blanks.
        {{"3", "\xC8\xE2\xE0\xED", "\xE3. \xCC", "", "1"},
         "3 1\n\xC8\xE2\xE0\xED\n<br/>\n\xE3. \xCC\n<br/>\n\n\n<br/>\n",
         {"3", "\xC8\xE2\xE0\xED", "\xE3. \xCC", "", "1"}},
        {{"3", "a<b", "c<", "<<x", ""}, nullptr, {}},
        {{"3", "a<b", "c<", "x<y", ""},
         "3 0\na<b\n<br/>\nc<\n<br/>\n\nx<y\n<br/>\n",
         {"3", "a<b", "c<", "x<y", "0"}},
        {{"3", "", "Main St", "555", "1"}, nullptr, {}},
        {{"3", " \t ", "Main St", "555", "1"}, nullptr, {}},
        // A word beginning with '<' in any text would shift every later field of the file.
        {{"3", "Ivan <b>", "Main St", "555", "1"}, nullptr, {}},
        {{"3", "Ivan", "Main <St", "555", "1"}, nullptr, {}},
        {{"3", "Ivan", "Main St", "<555>", "1"}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.row));
        // A valid row follows each case. It shows that leaving a row out does not end the save,
        // and it would come back wrong if the row before it shifted the fields.
        const Row<OwnerTable> next{"9", "Next", "", "", "0"};
        const Rows::value_type nextShown{"9", "Next", "", "", "0"};
        const std::string nextBytes = "9 0\nNext" + kBreak + kBreak + "\n" + kBreak;
        const Rows loaded = saveAndLoad({c.row, next});
        if (c.written == nullptr) {
            EXPECT_EQ(readFile("owners.txt"), nextBytes);
            EXPECT_EQ(loaded, (Rows{nextShown, {"", "", "", "", ""}}));
        } else {
            EXPECT_EQ(readFile("owners.txt"), c.written + nextBytes);
            EXPECT_EQ(loaded, (Rows{c.shown, nextShown, {"", "", "", "", ""}}));
        }
    }
}

TEST_F(OwnersTest, ShownNumbersAboveTheSignedRangeSaveBackUnchanged) {
    // These are 2^32 - 1 and 2^31. Passed through a signed 32-bit integer they would be shown as
    // -1 and -2147483648.
    const std::string file = "4294967295 1\nA" + kBreak + kBreak + "\n" + kBreak +
                             "2147483648 0\nB" + kBreak + kBreak + "\n" + kBreak;
    writeFile("owners.txt", file);
    TStringGrid grid = gridFor<OwnerTable>();
    loadOwners(grid);
    EXPECT_EQ(gridRows(grid), (Rows{{"4294967295", "A", "", "", "1"},
                                    {"2147483648", "B", "", "", "0"},
                                    {"", "", "", "", ""}}));
    ASSERT_TRUE(saveOwners(grid));
    EXPECT_EQ(readFile("owners.txt"), file);
}

TEST_F(OwnersTest, NumberOrFlagPositionWithoutANumberStopsTheReadingThere) {
    // Signs are refused in both positions, and 4294967296 is 2^32, one more than 32 bits can hold.
    for (const char* line : {"x 1", "7 x", "-7 1", "7 +1", "4294967296 1", "<br/>"}) {
        SCOPED_TRACE(std::string("number line \"") + line + '"');
        // The bad line stands between two good records, so the test can tell stopping from
        // skipping: owner 9 is well formed but must not appear.
        writeFile("owners.txt", kOwner17 + line + "\nN" + kBreak + kBreak + "\n" + kBreak +
                                    "9 1\nLast" + kBreak + kBreak + "\n" + kBreak);
        EXPECT_EQ(load(), (Rows{{"17", "Test Owner", "12 Main Street", "555 0102", "1"},
                                {"", "", "", "", ""}}));
        // The finder has to stop at the same place as the load.
        EXPECT_NE(findOwner("17"), nullptr);
        EXPECT_EQ(findOwner("9"), nullptr);
    }
}

TEST_F(OwnersTest, BreakWordInAHandEditedNameReadsTheRestOutOfPlace) {
    // The name ends at "<b>", "Petrov" becomes the address and the address the telephone; the
    // telephone is then read as the next number, and the break after it stops the reading.
    writeFile("owners.txt",
              "3 1\nIvan <b> Petrov" + kBreak + "Main St" + kBreak + "\n555" + kBreak + kOwner17);
    EXPECT_EQ(load(), (Rows{{"3", "Ivan", "Petrov", "Main St", "1"}, {"", "", "", "", ""}}));
}

TEST_F(OwnersTest, FileCutShortKeepsOnlyWhatTheReaderCanComplete) {
    const Rows kOnlyInput{{"", "", "", "", ""}};
    const Rows kOwner17Row{{"17", "Test Owner", "12 Main Street", "555 0102", "1"},
                           {"", "", "", "", ""}};
    // A record is kept once the break after its address has been read, so a cut before that drops
    // it and a later cut affects only the telephone. The last case has CR LF line ends, which
    // count as whitespace and change nothing.
    struct Case {
        std::string bytes;
        Rows rows;
    } cases[] = {
        {"", kOnlyInput},
        {" \r\n\t\n", kOnlyInput},
        {"17", kOnlyInput},
        {"17 1", kOnlyInput},
        {"17 1\n", kOnlyInput},
        {"17 1\nTest Owner", kOnlyInput},
        {"17 1\nTest Owner" + kBreak, kOnlyInput},
        {"17 1\nTest Owner" + kBreak + "12 Main Street", kOnlyInput},
        {kOwner17 + "18 0\nX" + kBreak + "Y", kOwner17Row},
        // Ends after the address's break: an empty telephone.
        {"17 1\nTest Owner" + kBreak + "12 Main Street" + kBreak + "\n",
         {{"17", "Test Owner", "12 Main Street", "", "1"}, {"", "", "", "", ""}}},
        // Ends inside the telephone: its words, each followed by one blank.
        {"17 1\nTest Owner" + kBreak + "12 Main Street" + kBreak + "\n555 0102",
         {{"17", "Test Owner", "12 Main Street", "555 0102 ", "1"}, {"", "", "", "", ""}}},
        {"17 1\r\nTest Owner\r\n<br/>\r\n12 Main Street\r\n<br/>\r\n\r\n555 0102\r\n<br/>\r\n",
         kOwner17Row},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeFile("owners.txt", c.bytes);
        EXPECT_EQ(load(), c.rows);
    }
}

TEST_F(OwnersTest, MissingFileLoadsAsTheInputRowAndFindsNothing) {
    EXPECT_EQ(load(), (Rows{{"", "", "", "", ""}}));
    EXPECT_EQ(findOwner("17"), nullptr);
}

TEST_F(OwnersTest, DuplicateNumbersAreAllSavedAndTheFinderReturnsTheFirst) {
    // Numbers need not be unique: both rows are written, in grid order, and that order decides
    // which one the finder returns.
    const Rows loaded = saveAndLoad({{"17", "First", "", "", "1"}, {"17", "Second", "", "", "0"}});
    EXPECT_EQ(
        loaded,
        (Rows{{"17", "First", "", "", "1"}, {"17", "Second", "", "", "0"}, {"", "", "", "", ""}}));
    inBothLookupModes([] {
        auto found = findOwner("17");
        // ASSERT leaves only the lambda, which is enough to keep a null pointer from being used on
        // the next line.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, "First");
    });
}

TEST_F(OwnersTest, FinderReadsTheKeyAsANumberCellAndComparesThe32Bits) {
    std::string file;
    // Two of the three lie above the signed 32-bit range. Each owner is named after its number, so
    // 1024 is "n1024" and a wrong match would show in the name.
    for (std::uint32_t number : {1024u, 4294967295u, 2147483648u}) {
        const std::string digits = std::to_string(number);
        file += digits + " 1\nn" + digits + kBreak + kBreak + "\n" + kBreak;
    }
    writeFile("owners.txt", file);
    inBothLookupModes([] {
        for (const NumberKeyCase& c : kNumberKeyCases) {
            SCOPED_TRACE(std::string("key \"") + c.key + '"');
            auto found = findOwner(c.key);
            // An empty c.names means that the key finds nobody. Once both sides agree, a found
            // owner implies that c.names holds a number to compare with.
            ASSERT_EQ(found != nullptr, c.names.has_value());
            if (found) {
                EXPECT_EQ(found->Number(), *c.names);
                EXPECT_EQ(found->name, "n" + std::to_string(*c.names));
            }
        }
    });
}
