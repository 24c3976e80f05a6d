#pragma once

// Cases shared by the tables whose records open with a number line (fuels, inspections,
// owners): number and flag cells as typed, finder keys, and the two ways lookups run.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GridRows.h"
#include "platform/TStringGrid.h"
#include "storage/ReadingScopeTesting.h"
#include "storage/TableRow.h"

// A number cell as typed and the number it gives: 0 when the text is not a number.
struct NumberCellCase {
    const char* cell;
    std::uint32_t number;
};

inline const std::vector<NumberCellCase> kNumberCellCases = {
    {"440", 440u},
    {"0", 0u},
    {"007", 7u},
    {" 17\t", 17u},
    {"+8", 8u},
    {"-1", 4294967295u},
    {"-5", 4294967291u},
    {"-2147483648", 2147483648u},
    {"2147483648", 2147483648u},  // shown after "-2147483648" was saved
    {"4294967295", 4294967295u},  // shown after "-1" was saved
    {"", 0u},
    {"   ", 0u},
    {"abc", 0u},
    {"12a", 0u},
    {"1 2", 0u},
    {"1.5", 0u},
    {"0x10", 0u},
    {"4294967296", 0u},
    {"-2147483649", 0u},
    {"-", 0u},
};

// A flag cell as typed and the flag it gives.
struct FlagCellCase {
    const char* cell;
    bool flag;
};

inline const std::vector<FlagCellCase> kFlagCellCases = {
    {"1", true},  {" 1 ", true}, {"\t1\r\n", true}, {"0", false}, {"01", false},
    {"2", false}, {"-1", false}, {"yes", false},    {"", false},  {"1 1", false},
};

// A key given to a finder by number, and the stored number it names (nullopt: none). The
// files of these tests hold the numbers 1024, 4294967295 and 2147483648.
struct NumberKeyCase {
    const char* key;
    std::optional<std::uint32_t> names;
};

inline const std::vector<NumberKeyCase> kNumberKeyCases = {
    {"1024", 1024u},
    {" 1024 ", 1024u},
    {"\t1024\n", 1024u},
    {"+1024", 1024u},
    {"01024", 1024u},
    {"-1", 4294967295u},
    {"4294967295", 4294967295u},
    {"-2147483648", 2147483648u},
    {"2147483648", 2147483648u},
    {"1025", std::nullopt},
    {"1024a", std::nullopt},
    {"0x400", std::nullopt},
    {"10 24", std::nullopt},
    {"4294967296", std::nullopt},
    {"-4294967295", std::nullopt},
    {"", std::nullopt},
    {"abc", std::nullopt},
};

// Runs check once with every lookup reading its file from the start and once inside a
// ReadingScope, where lookups share one reading of each file: both must answer alike.
template <class Check>
void inBothLookupModes(Check check) {
    {
        PlainLookups plain;
        SCOPED_TRACE("each lookup reads the file");
        check();
    }
    {
        ReadingScope scope;
        SCOPED_TRACE("lookups share one reading");
        check();
    }
}

// Saves rows of the table with save, then loads the file into a fresh grid with load; the
// loaded cells.
template <TableDescriptor Table, class Save, class Load>
Rows saveThenLoad(const RowsOf<Table>& rows, Save save, Load load) {
    TStringGrid grid = gridFor<Table>();
    fillGrid(grid, rows);
    EXPECT_TRUE(save(grid));
    TStringGrid loaded = gridFor<Table>();
    load(loaded);
    return gridRows(loaded);
}

// Loads the table's file with load into a fresh grid; its cells.
template <TableDescriptor Table, class Load>
Rows loadRows(Load load) {
    TStringGrid grid = gridFor<Table>();
    load(grid);
    return gridRows(grid);
}
