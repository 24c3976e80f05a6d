/*
 * Checks how inspection records travel between a grid, the file inspections.txt and the finder.
 * Some tests send rows through a save and a load, then compare both the bytes on disk and the rows
 * read back; others write the file by hand and look at what the reader makes of it. A record is
 * its number, a blank and a flag of 1 or 0 on one line, then the date, then the break. The rows
 * read back end in an empty input row, which is why the expected rows close with three empty
 * cells.
 */
#include "tables/inspections.h"

#include <gtest/gtest.h>

#include "GridRows.h"
#include "NumberCases.h"
#include "WorkDir.h"

namespace {
// Closes a record and includes the line end after the date, so a flag line, a date and this string
// make one whole record.
const std::string kBreak = "\n<br/>\n";

class InspectionsTest : public WorkDirTest {
  protected:
    // Rows are given in grid order, number, date, flag, while the file puts the flag before the
    // date. The file is left in place, so a test can look at its bytes afterwards.
    static Rows saveAndLoad(const RowsOf<InspectionTable>& rows) {
        return saveThenLoad<InspectionTable>(rows, saveInspections, loadInspections);
    }
    // Reads inspections.txt as it stands, so the test decides beforehand what the file holds, or
    // leaves it absent.
    static Rows load() { return loadRows<InspectionTable>(loadInspections); }
};
}  // namespace

TEST_F(InspectionsTest, WorkedExampleIsWrittenAsNumberLineDateAndBreak) {
    const Rows loaded = saveAndLoad({{"1024", "15.03.2014", "1"}, {"1025", "16.03.2014", "0"}});
    EXPECT_EQ(readFile("inspections.txt"),
              "1024 1\n15.03.2014" + kBreak + "1025 0\n16.03.2014" + kBreak);
    EXPECT_EQ(loaded,
              (Rows{{"1024", "15.03.2014", "1"}, {"1025", "16.03.2014", "0"}, {"", "", ""}}));
}

TEST_F(InspectionsTest, ValueConstructorTakesNumberDateFlagUnlikeTheFileOrder) {
    const Inspection inspection(1024u, "15.03.2014", true);
    EXPECT_EQ(inspection.Number(), 1024u);
    EXPECT_EQ(inspection.passedOn, "15.03.2014");
    EXPECT_TRUE(inspection.admitted);
    EXPECT_EQ(formatInspection(inspection), "1024 1\n15.03.2014" + kBreak);
    // Only the outer blanks of the date go; the two inside stay. A zero number is formatted like
    // any other: it is the save that leaves such a row out.
    EXPECT_EQ(formatInspection(Inspection(0u, "  a  b ", false)), "0 0\na  b" + kBreak);
}

TEST_F(InspectionsTest, NumberCellIsTakenByTheNumberRuleAndZeroLeavesTheRowOut) {
    for (const NumberCellCase& c : kNumberCellCases) {
        SCOPED_TRACE(std::string("number cell \"") + c.cell + '"');
        const Rows loaded = saveAndLoad({{c.cell, "d", "1"}});
        // The file and the grid show the number the cell was read as, not the text typed into it.
        const std::string shown = AnsiString(c.number).str();
        if (c.number == 0) {
            EXPECT_EQ(readFile("inspections.txt"), "");
            EXPECT_EQ(loaded, (Rows{{"", "", ""}}));
        } else {
            EXPECT_EQ(readFile("inspections.txt"), shown + " 1\nd" + kBreak);
            EXPECT_EQ(loaded, (Rows{{shown, "d", "1"}, {"", "", ""}}));
        }
    }
}

TEST_F(InspectionsTest, FlagCellIsTrueOnlyForATrimmedOne) {
    for (const FlagCellCase& c : kFlagCellCases) {
        SCOPED_TRACE(std::string("flag cell \"") + c.cell + '"');
        // Whatever the cell held, the save reduces it to one digit, so the original text does not
        // come back after a load.
        const char* digit = c.flag ? "1" : "0";
        const Rows loaded = saveAndLoad({{"5", "d", c.cell}});
        EXPECT_EQ(readFile("inspections.txt"), std::string("5 ") + digit + "\nd" + kBreak);
        EXPECT_EQ(loaded, (Rows{{"5", "d", digit}, {"", "", ""}}));
    }
}

TEST_F(InspectionsTest, FlagInTheFileIsTrueOnlyForTheNumberOne) {
    // The flag is read as a number and then compared with one: "01" is true, while 2 and
    // 4294967295, the largest 32-bit value, are valid numbers that count as false. The record is
    // kept either way, and the next save writes the digit shown, so a 2 in the file becomes 0.
    struct Case {
        const char* flag;
        const char* shown;
    } cases[] = {{"1", "1"}, {"0", "0"}, {"2", "0"}, {"01", "1"}, {"4294967295", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flag \"") + c.flag + '"');
        writeFile("inspections.txt", std::string("5 ") + c.flag + "\nd" + kBreak);
        TStringGrid grid = gridFor<InspectionTable>();
        loadInspections(grid);
        EXPECT_EQ(gridRows(grid), (Rows{{"5", "d", c.shown}, {"", "", ""}}));
        ASSERT_TRUE(saveInspections(grid));
        EXPECT_EQ(readFile("inspections.txt"), std::string("5 ") + c.shown + "\nd" + kBreak);
    }
}

TEST_F(InspectionsTest, DateDecidesWhetherARowIsWrittenAndIsWrittenTrimmed) {
    // The file keeps the blanks inside a date, but the reader joins its words with single ones, so
    // the written and shown texts can differ. A "<" matters only where it begins a word: "a<b" is
    // written, "15.03 <2014" is not.
    struct Case {
        const char* cell;
        const char* written;  // nullptr: the row is left out
        const char* shown;
    } cases[] = {
        {"15.03.2014", "15.03.2014", "15.03.2014"},
        {" 15   March  2014 ", "15   March  2014", "15 March 2014"},
        {"a<b", "a<b", "a<b"},
        {"", nullptr, nullptr},
        {"  \t", nullptr, nullptr},
        // The reader would end the date there and stop at the next record's number.
        {"15.03 <2014", nullptr, nullptr},
        {"<br/>", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("date cell \"") + c.cell + '"');
        // The second row shows that leaving out the first does not disturb the rows after it.
        const Rows loaded = saveAndLoad({{"7", c.cell, "0"}, {"8", "later", "1"}});
        if (c.written == nullptr) {
            EXPECT_EQ(readFile("inspections.txt"), "8 1\nlater" + kBreak);
            EXPECT_EQ(loaded, (Rows{{"8", "later", "1"}, {"", "", ""}}));
        } else {
            EXPECT_EQ(readFile("inspections.txt"),
                      std::string("7 0\n") + c.written + kBreak + "8 1\nlater" + kBreak);
            EXPECT_EQ(loaded, (Rows{{"7", c.shown, "0"}, {"8", "later", "1"}, {"", "", ""}}));
        }
    }
}

TEST_F(InspectionsTest, ShownNumbersAboveTheSignedRangeSaveBackUnchanged) {
    // 4294967291 is 2^32 - 5 and 2147483648 is 2^31, the first value a signed 32-bit number cannot
    // hold. Passing through a signed type on the way would show them as negative.
    const std::string file =
        "4294967291 1\n01.01.2020" + kBreak + "2147483648 0\n02.01.2020" + kBreak;
    writeFile("inspections.txt", file);
    TStringGrid grid = gridFor<InspectionTable>();
    loadInspections(grid);
    EXPECT_EQ(
        gridRows(grid),
        (Rows{{"4294967291", "01.01.2020", "1"}, {"2147483648", "02.01.2020", "0"}, {"", "", ""}}));
    ASSERT_TRUE(saveInspections(grid));
    EXPECT_EQ(readFile("inspections.txt"), file);
    // The number typed as -5 is found by what was typed and by what is shown.
    for (const char* key : {"-5", "4294967291"}) {
        // "-5" wraps to 4294967296 - 5 = 4294967291, so both keys lead to the same record.
        auto found = findInspection(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->passedOn, "01.01.2020");
    }
}

TEST_F(InspectionsTest, ZeroNumberInAHandEditedFileIsShownAndLeftOutAtTheNextSave) {
    // The reader accepts a zero number although the save refuses it, so loading and saving this
    // file drops its first record.
    writeFile("inspections.txt", "0 1\nzero" + kBreak + "3 0\nthree" + kBreak);
    TStringGrid grid = gridFor<InspectionTable>();
    loadInspections(grid);
    EXPECT_EQ(gridRows(grid), (Rows{{"0", "zero", "1"}, {"3", "three", "0"}, {"", "", ""}}));
    ASSERT_TRUE(saveInspections(grid));
    EXPECT_EQ(readFile("inspections.txt"), "3 0\nthree" + kBreak);
}

TEST_F(InspectionsTest, NumberOrFlagPositionWithoutANumberStopsTheReadingThere) {
    // The file is read more strictly than a cell: a minus sign is refused here, while a typed -5
    // is accepted and wraps. 4294967296 is one more than 32 bits can hold.
    for (const char* line :
         {"x 1", "7 x", "-7 1", "7 -1", "4294967296 1", "7 4294967296", "<br/>"}) {
        SCOPED_TRACE(std::string("number line \"") + line + '"');
        writeFile("inspections.txt",
                  "1 1\nfirst" + kBreak + line + "\nsecond" + kBreak + "9 1\nthird" + kBreak);
        // Reading does not pick up again after the bad line, so the well-formed record 9 is lost
        // too. The finder stops at the same place as the load.
        EXPECT_EQ(load(), (Rows{{"1", "first", "1"}, {"", "", ""}}));
        EXPECT_NE(findInspection("1"), nullptr);
        EXPECT_EQ(findInspection("9"), nullptr);
    }
}

TEST_F(InspectionsTest, BreakWordInAHandEditedDateStopsTheReadingAtTheNextRecord) {
    // "<x" ends the date as the break would, leaving "15.03". What follows is not a number, so
    // record 2 is never reached.
    writeFile("inspections.txt", "1 1\n15.03 <x" + kBreak + "2 1\nok" + kBreak);
    EXPECT_EQ(load(), (Rows{{"1", "15.03", "1"}, {"", "", ""}}));
}

TEST_F(InspectionsTest, FileCutShortKeepsOnlyWhatTheReaderCanComplete) {
    // A date closed by its break has no blank after its last word, while one cut off by the end of
    // the file keeps it: "15.03.2014" against "15.03.2014 ". The last case shows that "\r\n" line
    // ends read the same as "\n".
    struct Case {
        std::string bytes;
        Rows rows;
    } cases[] = {
        {"", {{"", "", ""}}},
        {"\r\n \t", {{"", "", ""}}},
        // Ends inside or right after the number, or right after the flag digit: no record.
        {"1024", {{"", "", ""}}},
        {"1024 ", {{"", "", ""}}},
        {"1024 1", {{"", "", ""}}},
        {"1 0\na" + kBreak + "1024 1", {{"1", "a", "0"}, {"", "", ""}}},
        // Ends after the line break that follows the flag: an empty date.
        {"1024 1\n", {{"1024", "", "1"}, {"", "", ""}}},
        // Ends inside the date: its words, each followed by one blank.
        {"1024 1\n15.03.2014", {{"1024", "15.03.2014 ", "1"}, {"", "", ""}}},
        {"1024 1\n15 03\n", {{"1024", "15 03 ", "1"}, {"", "", ""}}},
        {"1024 1\r\n15.03.2014\r\n<br/>\r\n1025 0\r\nx\r\n<br/>\r\n",
         {{"1024", "15.03.2014", "1"}, {"1025", "x", "0"}, {"", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeFile("inspections.txt", c.bytes);
        EXPECT_EQ(load(), c.rows);
    }
}

TEST_F(InspectionsTest, MissingFileLoadsAsTheInputRowAndFindsNothing) {
    EXPECT_EQ(load(), (Rows{{"", "", ""}}));
    EXPECT_EQ(findInspection("1024"), nullptr);
}

TEST_F(InspectionsTest, DuplicateNumbersAreAllSavedAndTheFinderReturnsTheFirst) {
    const Rows loaded = saveAndLoad({{"5", "first", "0"}, {"5", "second", "1"}});
    EXPECT_EQ(loaded, (Rows{{"5", "first", "0"}, {"5", "second", "1"}, {"", "", ""}}));
    // Both ways of looking up must agree on the first record in file order, whatever its flag.
    inBothLookupModes([] {
        auto found = findInspection("5");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->passedOn, "first");
    });
}

TEST_F(InspectionsTest, FinderReadsTheKeyAsANumberCellAndComparesThe32Bits) {
    // Each date is "d" followed by its record's own number, so the date found proves which record
    // was matched. The numbers include 2^31 and 2^32 - 1, where a signed comparison could go
    // wrong.
    writeFile("inspections.txt", "1024 1\nd1024" + kBreak + "4294967295 0\nd4294967295" + kBreak +
                                     "2147483648 1\nd2147483648" + kBreak);
    inBothLookupModes([] {
        for (const NumberKeyCase& c : kNumberKeyCases) {
            SCOPED_TRACE(std::string("key \"") + c.key + '"');
            auto found = findInspection(c.key);
            // An empty names means that the key must find nothing; otherwise it holds the number
            // of the record expected.
            ASSERT_EQ(found != nullptr, c.names.has_value());
            if (found) {
                EXPECT_EQ(found->Number(), *c.names);
                EXPECT_EQ(found->passedOn, "d" + std::to_string(*c.names));
            }
        }
    });
}
