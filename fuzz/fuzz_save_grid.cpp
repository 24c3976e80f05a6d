// Feeds arbitrary cell texts to the savers: a grid of one table (chosen by the input's last
// byte) is saved and loaded again. Every row that passes the validity rule must come back in
// order with its texts normalized, numbers and flags as shown, references resolved; saving
// the loaded grid is a fixed point.

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "GridTables.h"
#include "storage/CellRules.h"
#include "storage/TableProtocol.h"

namespace {

// How a column comes back from a save and a load: a text normalized, a number or a flag as the
// display rules show the cell, a reference as some key of the record found (not empty).
std::string shown(ColumnKind kind, const AnsiString& cell) {
    switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::KeyText:
            return fuzz::normalized(cell);
        case ColumnKind::Number:
        case ColumnKind::KeyNumber:
            return showNumber(cellNumber(cell)).str();
        case ColumnKind::Flag:
            return showFlag(cellFlag(cell)).str();
        case ColumnKind::Reference:
            return "";
    }
    return "";
}

std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const TableInfo& table = *fuzz::kGridTables[input.ConsumeIntegralInRange<std::size_t>(
        0, fuzz::kGridTables.size() - 1)];
    const int columns = table.columnCount();
    std::vector<std::vector<std::string>> cells;
    while (input.remaining_bytes() > 0 && cells.size() < 64) {
        std::vector<std::string> row;
        for (int col = 0; col < columns; ++col) row.push_back(input.ConsumeRandomLengthString(64));
        cells.push_back(row);
    }

    TStringGrid grid(columns, static_cast<int>(cells.size()) + 1);
    std::vector<std::vector<std::string>> expected;
    for (int row = 0; row < static_cast<int>(cells.size()); ++row) {
        for (int col = 0; col < columns; ++col) {
            grid.setCells(col, row,
                          cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
        }
        if (!table.checkRow(grid, row).ok()) continue;
        std::vector<std::string> shownRow;
        for (int col = 0; col < columns; ++col) {
            shownRow.push_back(shown(table.kindOf(col), grid.Cells(col, row)));
        }
        expected.push_back(shownRow);
    }

    FUZZ_CHECK(table.save(grid), "the save failed");
    TStringGrid loaded(columns, 1);
    table.load(loaded);
    FUZZ_CHECK(loaded.RowCount() == static_cast<int>(expected.size()) + 1,
               "the valid rows did not all come back, or others did");
    for (int row = 0; row < static_cast<int>(expected.size()); ++row) {
        for (int col = 0; col < columns; ++col) {
            const AnsiString& cell = loaded.Cells(col, row);
            if (table.kindOf(col) == ColumnKind::Reference) {
                FUZZ_CHECK(!cell.IsEmpty(), "a resolved reference came back empty");
            } else {
                FUZZ_CHECK(
                    cell.str() ==
                        expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)],
                    "a saved cell came back other than shown");
            }
        }
        FUZZ_CHECK(table.checkRow(loaded, row).ok(), "a saved row came back invalid");
    }

    FUZZ_CHECK(table.save(loaded), "the second save failed");
    const std::string secondSave = readFile(table.file);
    TStringGrid reloaded(columns, 1);
    table.load(reloaded);
    FUZZ_CHECK(fuzz::rowsOf(reloaded) == fuzz::rowsOf(loaded), "a second round trip changed rows");
    FUZZ_CHECK(table.save(reloaded), "the third save failed");
    FUZZ_CHECK(readFile(table.file) == secondSave, "saving the loaded grid is no fixed point");
    fuzz::restoreReference(table.file);
    return 0;
}
