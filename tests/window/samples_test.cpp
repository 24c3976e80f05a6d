// The sample registry is what a new user sees first: every file must read back as it is
// written, and every reference resolve but the one left out on purpose.
#include <gtest/gtest.h>

#include "FormFixture.h"
#include "storage/TableRow.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

// Loads the sample files into grids and checks that saving gives back the same bytes, and that the
// checks of models and vehicles find one fault only. Faults are collected one per record in grid
// order, so an index into them is a grid row. Each test copies the samples first, as the loaders
// and savers work on files in the current directory.
template <class Record>
std::vector<RowFault> faults(const TStringGrid& grid, RowFault (*check)(const Record&)) {
    std::vector<RowFault> found;
    // Stops before the input row, which is no record: a grid of 8 rows gives 7 results.
    for (int row = 0; row + 1 < grid.RowCount(); ++row) found.push_back(check(Record(grid, row)));
    return found;
}

struct SampleTable {
    const TableInfo* table;
    void (*load)(TStringGrid&);
    bool (*save)(const TStringGrid&);
};

}  // namespace

TEST_F(FormTest, SampleTablesReadBackByteForByte) {
    const SampleTable tables[] = {
        {tableInfoOf<CategoryTable>(), loadCategories, saveCategories},
        {tableInfoOf<FuelTable>(), loadFuels, saveFuels},
        {tableInfoOf<ModelTable>(), loadModels, saveModels},
        {tableInfoOf<InspectionTable>(), loadInspections, saveInspections},
        {tableInfoOf<OwnerTable>(), loadOwners, saveOwners},
    };
    copySamples();
    for (const SampleTable& table : tables) {
        SCOPED_TRACE(table.table->file);
        // Read before the save, which writes to the same path.
        const std::string original = readFile(table.table->file);
        TStringGrid grid(table.table->columnCount(), 1);
        table.load(grid);
        EXPECT_GT(grid.RowCount(), 3);
        ASSERT_TRUE(table.save(grid));
        EXPECT_EQ(readFile(table.table->file), original);
    }
}

TEST_F(FormTest, SampleReferencesResolveButOneVehiclesOwner) {
    copySamples();
    TStringGrid models = gridFor<ModelTable>();
    loadModels(models);
    for (const RowFault& fault : faults<Model>(models, checkModel)) EXPECT_TRUE(fault.ok());

    TStringGrid vehicles = gridFor<TransportTable>();
    loadTransports(vehicles);
    const std::vector<RowFault> found = faults<Transport>(vehicles, checkTransport);
    ASSERT_EQ(found.size(), 7u);
    // All but the last vehicle, whose fault is checked by itself below.
    for (std::size_t row = 0; row + 1 < found.size(); ++row) EXPECT_TRUE(found[row].ok()) << row;
    EXPECT_EQ(found.back().fault, Fault::Unresolved);
    EXPECT_EQ(found.back().column, 3);
}
