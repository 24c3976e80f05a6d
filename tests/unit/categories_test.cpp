/*
 * Checks how the category table is saved, loaded and searched, through grids on one side and the
 * raw bytes of categories.txt on the other. The fixture gives each test an empty working directory
 * and a grid with the table's columns, so file contents do not carry over from one test to the
 * next. Tests of writing compare the file's bytes, while tests of reading put bytes in place by
 * hand and compare the loaded cells. The two sides differ on purpose: a run of blanks inside a
 * value is written as typed but read back as one blank.
 */
#include "tables/categories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "GridRows.h"
#include "WorkDir.h"

namespace {
const std::string kBreak = "\n<br/>\n";

class CategoriesTest : public WorkDirTest {
  protected:
    TStringGrid grid = gridFor<CategoryTable>();

    // Loads into a second grid because a save leaves its rows in the first, where they could pass
    // for loaded ones. The file stays in place, so a caller can still check its bytes or search
    // it.
    Rows saveAndLoad(const RowsOf<CategoryTable>& rows) {
        fillGrid(grid, rows);
        EXPECT_TRUE(saveCategories(grid));
        TStringGrid loaded = gridFor<CategoryTable>();
        loadCategories(loaded);
        return gridRows(loaded);
    }
};
}  // namespace

TEST_F(CategoriesTest, RowIsWrittenTrimmedWithInnerBlanksKept) {
    fillGrid<CategoryTable>(grid, {{"B1 ", "Bus   city"}});
    ASSERT_TRUE(saveCategories(grid));
    EXPECT_EQ(readFile("categories.txt"), "B1\n<br/>\nBus   city\n<br/>\n");
}

TEST_F(CategoriesTest, SaveLeavesOutBlankIdentifiersAndLoadShowsRecordsThenInputRow) {
    // Four rows give two records: "  B " is trimmed to "B", the two rows with a blank identifier
    // are dropped, "Trucks" included, and D stays although its description is empty. The load then
    // adds one blank row for input.
    const Rows loaded =
        saveAndLoad({{"  B ", "Passenger   cars"}, {"   ", "Trucks"}, {"D", ""}, {"", ""}});
    EXPECT_EQ(readFile("categories.txt"),
              "B" + kBreak + "Passenger   cars" + kBreak + "D" + kBreak + kBreak);
    EXPECT_EQ(loaded, (Rows{{"B", "Passenger cars"}, {"D", ""}, {"", ""}}));
}

TEST_F(CategoriesTest, GridWithNoValidRowSavesAnEmptyFile) {
    writeFile("categories.txt", "old" + kBreak + "x" + kBreak);
    fillGrid<CategoryTable>(grid, {{" ", "a"}, {"", ""}});
    ASSERT_TRUE(saveCategories(grid));
    // A missing file also reads as empty text, so its existence is checked apart from its content.
    EXPECT_TRUE(exists("categories.txt"));
    EXPECT_EQ(readFile("categories.txt"), "");
}

TEST_F(CategoriesTest, MissingEmptyAndBlankFilesLoadAsTheInputRowAlone) {
    // The null entry stands for no file and has to come first, since the later rounds leave a file
    // behind.
    for (const char* content : {static_cast<const char*>(nullptr), "", "  \n\t\r\n"}) {
        if (content) writeFile("categories.txt", content);
        // Rows left from before must be gone after the load, not merely followed by the new ones.
        fillGrid<CategoryTable>(grid, {{"stale", "row"}, {"x", "y"}});
        loadCategories(grid);
        EXPECT_EQ(gridRows(grid), (Rows{{"", ""}})) << (content ? content : "(missing)");
        EXPECT_EQ(findCategory(""), nullptr);
    }
}

TEST_F(CategoriesTest, RecordCutShortAtTheEndIsHandledAsTheRecordRulesSay) {
    struct Case {
        std::string bytes;
        Rows rows;
    } cases[] = {
        // The file ends inside the identifier: no record for it.
        {"A" + kBreak + "a" + kBreak + "B", {{"A", "a"}, {"", ""}}},
        {"A" + kBreak + "a" + kBreak + "B\n", {{"A", "a"}, {"", ""}}},
        // It ends right after the identifier's break: an empty description.
        {"A" + kBreak, {{"A", ""}, {"", ""}}},
        // It ends inside the description: its words, each followed by a blank.
        {"A" + kBreak + "two words\n", {{"A", "two words "}, {"", ""}}},
        {"A" + kBreak + "two words", {{"A", "two words "}, {"", ""}}},
    };
    for (const Case& c : cases) {
        writeFile("categories.txt", c.bytes);
        loadCategories(grid);
        EXPECT_EQ(gridRows(grid), c.rows) << c.bytes;
    }
}

TEST_F(CategoriesTest, BreakWordInAFileShiftsTheFieldsAsTheReaderSays) {
    writeFile("categories.txt", "A <b c" + kBreak + "d" + kBreak);
    loadCategories(grid);
    // The word "<b" ends the identifier "A", so "c" becomes the description and "d" the identifier
    // of a second record, whose description is empty as the file ends there.
    EXPECT_EQ(gridRows(grid), (Rows{{"A", "c"}, {"d", ""}, {"", ""}}));
}

TEST_F(CategoriesTest, RowWithABreakWordIsNotSavedSoTheFileNeverReadsBackShifted) {
    // Words that begin with "<" keep a row from being saved, even "<" alone, in either column.
    // Inside or at the end of a word, as in "C<D" and "c<", the character does no harm.
    const Rows loaded =
        saveAndLoad({{"A", "before <tag after"}, {"<B", "x"}, {"C<D", "a<b and c<"}, {"E", "<"}});
    EXPECT_EQ(loaded, (Rows{{"C<D", "a<b and c<"}, {"", ""}}));
}

TEST_F(CategoriesTest, Windows1251BytesArePreservedAtTheEndsAndInside) {
    // "Легковые" and "Грузовые" in Windows-1251, with letters at both ends of each value.
    const std::string light = "\xCB\xE5\xE3\xEA\xEE\xE2\xFB\xE5";
    const std::string heavy = "\xC3\xF0\xF3\xE7\xEE\xE2\xFB\xE5";
    // Byte 0xA0 is the no-break space of Windows-1251 and 0xFF is -1 as a signed char; neither may
    // be taken for a blank or an end of input.
    const Rows loaded = saveAndLoad({{"\xC2", light + "  " + heavy}, {"\xFF", "\xA0"}});
    EXPECT_EQ(readFile("categories.txt"),
              "\xC2" + kBreak + light + "  " + heavy + kBreak + "\xFF" + kBreak + "\xA0" + kBreak);
    EXPECT_EQ(loaded, (Rows{{"\xC2", light + " " + heavy}, {"\xFF", "\xA0"}, {"", ""}}));
}

TEST_F(CategoriesTest, CarriageReturnLineFeedFileLoads) {
    writeFile("categories.txt", "B\r\n<br/>\r\nPassenger cars\r\n<br/>\r\n");
    loadCategories(grid);
    EXPECT_EQ(gridRows(grid), (Rows{{"B", "Passenger cars"}, {"", ""}}));
}

TEST_F(CategoriesTest, DuplicateIdentifiersAreAllSavedAndTheFinderReturnsTheFirst) {
    const Rows loaded = saveAndLoad({{"B", "first"}, {"B", "second"}});
    EXPECT_EQ(loaded, (Rows{{"B", "first"}, {"B", "second"}, {"", ""}}));
    auto found = findCategory("B");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->description, "first");
}

TEST_F(CategoriesTest, FinderTrimsTheKeyAndComparesTheStoredSideAsRead) {
    writeFile("categories.txt", "B" + kBreak + "b" + kBreak + "C   D" + kBreak + "cd" + kBreak);
    struct Case {
        const char* key;
        const char* description;  // nullptr: not found
    } cases[] = {
        {"B", "b"},         {"  B ", "b"}, {"\tB\n", "b"},
        {"b", nullptr},     {"C D", "cd"},  // the stored side comes back with one blank
        {"C   D", nullptr},                 // so a key with the run finds nothing
        {"", nullptr},
    };
    for (const Case& c : cases) {
        auto found = findCategory(c.key);
        if (c.description == nullptr) {
            EXPECT_EQ(found, nullptr) << c.key;
        } else {
            ASSERT_NE(found, nullptr) << c.key;
            EXPECT_EQ(found->description, c.description);
        }
    }
}

TEST_F(CategoriesTest, ReadOnlyFileIsNotChangedBySave) {
    writeFile("categories.txt", "A" + kBreak + "a" + kBreak);
    ASSERT_EQ(::chmod("categories.txt", 0444), 0);
    fillGrid<CategoryTable>(grid, {{"B", "b"}});
    // The directory is still writable, so a rename over the file would succeed despite its mode;
    // the refusal has to come from the save itself.
    EXPECT_FALSE(saveCategories(grid));
    EXPECT_EQ(readFile("categories.txt"), "A" + kBreak + "a" + kBreak);
}

TEST_F(CategoriesTest, SavedRowsStayInTheGridAfterTheSave) {
    fillGrid<CategoryTable>(grid, {{"", "no id"}, {"A", "a"}, {"", ""}});
    ASSERT_TRUE(saveCategories(grid));
    EXPECT_EQ(gridRows(grid), (Rows{{"", "no id"}, {"A", "a"}, {"", ""}}));
}

TEST_F(CategoriesTest, GridWithTooFewColumnsIsWidenedOnLoadAndNotSaved) {
    writeFile("categories.txt", "A" + kBreak + "a" + kBreak);
    // One column instead of two. The save is tried first because the load widens this same grid.
    TStringGrid narrow(columnCount<CategoryTable>() - 1, 1);
    EXPECT_FALSE(saveCategories(narrow));
    EXPECT_EQ(readFile("categories.txt"), "A" + kBreak + "a" + kBreak);
    loadCategories(narrow);
    EXPECT_EQ(gridRows(narrow), (Rows{{"A", "a"}, {"", ""}}));
}
