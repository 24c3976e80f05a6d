// A table as CSV: read back by a strict RFC 4180 reader, every cell must come out as the grid
// shows it, in UTF-8, under the window's titles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "CsvReader.h"
#include "RegistryFiles.h"
#include "WorkDir.h"
#include "app/TableChoices.h"
#include "app/cli/CsvExport.h"
#include "app/cli/LargeFields.h"
#include "platform/widgets/TextCodec.h"
#include "tables/categories.h"

namespace {

class CsvExportTest : public WorkDirTest {};

// Index 0 must stay the categories entry: the titles, the file name and the two columns expected
// below all belong to that table.
const TableChoice& categories() { return tableChoice(0); }

// Grid cells hold ANSI bytes while the CSV is UTF-8, so a cell is decoded before the two are
// compared.
std::string utf8(const AnsiString& cell) { return toQString(cell).toUtf8().toStdString(); }

}  // namespace

TEST_F(CsvExportTest, FieldsThatNeedItAreQuotedAndReadBackAsTheCells) {
    // Between them the cases hold a comma, a quote, a line feed, a carriage return, empty cells on
    // either side and non-ASCII text; "plain" needs no quoting.
    const char* const cells[][2] = {
        {"plain", "Легковые автомобили"}, {"with, comma", "say \"hi\""}, {"\"", "line\nfeed"},
        {"carriage\rreturn", ""},         {"", "«ёлка», ещё"},
    };
    // The inner arrays have two entries, so with a third column the loop below would read past
    // their end.
    static_assert(columnCount<CategoryTable>() == 2, "give every case a cell of the new column");
    // Five cases make six grid rows; the last stays empty and must not reach the CSV.
    TStringGrid grid =
        gridFor<CategoryTable>(static_cast<int>(std::size(cells)) + 1);  // and the input row
    for (int row = 0; row < static_cast<int>(std::size(cells)); ++row) {
        for (int col = 0; col < columnCount<CategoryTable>(); ++col) {
            grid.setCells(col, row, ansiText(cells[row][col]));
        }
    }
    const QByteArray csv = csvOf(categories(), grid);
    // Matching from the very first byte also rules out a byte order mark before the titles.
    EXPECT_TRUE(csv.startsWith("Идентификатор,Описание\r\n"));
    EXPECT_TRUE(csv.contains("\r\nplain,Легковые автомобили\r\n")) << "quoted only when needed";

    const std::optional<csv_reader::Rows> rows = csv_reader::read(csv.toStdString());
    ASSERT_TRUE(rows.has_value()) << csv.toStdString();
    // The title row and five cases give 6; an exported input row would make it 7.
    ASSERT_EQ(rows->size(), std::size(cells) + 1);
    EXPECT_EQ((*rows)[0], (std::vector<std::string>{"Идентификатор", "Описание"}));
    for (std::size_t row = 0; row < std::size(cells); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ((*rows)[row + 1], (std::vector<std::string>{cells[row][0], cells[row][1]}));
    }
}

TEST_F(CsvExportTest, ExportIsTheLoadedTableWithoutItsInputRow) {
    using namespace registry_files;
    // The first key is a Cyrillic letter and the second its Latin look-alike, so a wrong decoding
    // shows up in the key column too.
    writeTableFile("categories.txt",
                   category(ansiText("В").str(), ansiText("Грузовые, \"тяжёлые\"").str()) +
                       category("B", "Cars"));
    const CsvExport done = exportCsv(categories(), QStringLiteral("out.csv"));
    EXPECT_TRUE(done.written);
    EXPECT_TRUE(done.message.isEmpty());
    const std::optional<csv_reader::Rows> rows = csv_reader::read(readFile("out.csv"));
    ASSERT_TRUE(rows.has_value());
    TStringGrid grid = gridFor<CategoryTable>();
    loadCategories(grid);
    // Two records load as three grid rows, and the CSV has three as well: its title row makes up
    // for the input row left out.
    ASSERT_EQ(rows->size(), static_cast<std::size_t>(grid.RowCount()));  // header, no input row
    for (int row = 0; row + 1 < grid.RowCount(); ++row) {
        for (int col = 0; col < 2; ++col) {
            EXPECT_EQ((*rows)[static_cast<std::size_t>(row + 1)][static_cast<std::size_t>(col)],
                      utf8(grid.Cells(col, row)));
        }
    }
    // The loop compares two readings of the same file; this literal catches a mistake common to
    // both.
    EXPECT_EQ((*rows)[1][1], "Грузовые, \"тяжёлые\"");
}

TEST_F(CsvExportTest, TableThatCannotBeReadLeavesTheOutputAlone) {
    // A directory under the table's name exists but cannot be read as a file.
    std::filesystem::create_directory("categories.txt");
    writeFile("out.csv", "before");
    const CsvExport done = exportCsv(categories(), QStringLiteral("out.csv"));
    EXPECT_FALSE(done.written);
    EXPECT_TRUE(done.message.contains(QStringLiteral("categories.txt")))
        << done.message.toStdString();
    // The old content survives only if the table is read before the output is replaced.
    EXPECT_EQ(readFile("out.csv"), "before");
}

// The limit the export and the check guard: Qt's text of a longer field is empty.
TEST(LargeFieldsTest, LimitIsWhereTheWindowsTextBecomesEmpty) {
    // One ASCII byte becomes one QString character, so the size equals the byte count right up to
    // the limit.
    EXPECT_EQ(toQString(std::string(kLargestShownField, 'z')).size(),
              static_cast<qsizetype>(kLargestShownField));
    EXPECT_TRUE(toQString(std::string(kLargestShownField + 1, 'z')).isEmpty());
}

TEST_F(CsvExportTest, FieldTooLargeToShowIsRefusedNotExportedEmpty) {
    using namespace registry_files;
    // The oversized field sits in the second record, so the message has to name record 2 and not
    // just the file.
    writeTableFile("categories.txt", category("A", "Small") +
                                         category("B", std::string(kLargestShownField + 1, 'z')));
    writeFile("out.csv", "before");
    const CsvExport done = exportCsv(categories(), QStringLiteral("out.csv"));
    EXPECT_FALSE(done.written);
    EXPECT_TRUE(
        done.message.contains(QStringLiteral("record 2, field description holds 536870912 bytes")))
        << done.message.toStdString();
    EXPECT_EQ(readFile("out.csv"), "before");
}
