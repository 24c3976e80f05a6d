// The descriptors of the tables, as code that picks a table at run time sees them.

#include <gtest/gtest.h>

#include <string>

#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

// Checks the descriptors without going through any table's rows. At compile time it settles which
// tables offer a key that others can refer to. At run time it follows a list of reference columns
// from the table that holds them, through its TableInfo, to the referenced table and on to that
// table's key column.
static_assert(KeyedTableDescriptor<CategoryTable> && KeyedTableDescriptor<FuelTable> &&
              KeyedTableDescriptor<ModelTable> && KeyedTableDescriptor<InspectionTable> &&
              KeyedTableDescriptor<OwnerTable>);
static_assert(TableDescriptor<TransportTable> && !KeyedTableDescriptor<TransportTable>,
              "nothing refers to a vehicle");

TEST(DescriptorTest, EveryReferenceNamesATableWithAKeyColumnOfTheRightKind) {
    struct Reference {
        const TableInfo* table;
        int column;
        const char* referenced;
        ColumnKind key;
    };
    const Reference references[] = {
        {tableInfoOf<ModelTable>(), ModelTable::CategoryId, "categories.txt", ColumnKind::KeyText},
        {tableInfoOf<ModelTable>(), ModelTable::FuelName, "fuels.txt", ColumnKind::KeyText},
        {tableInfoOf<TransportTable>(), TransportTable::InspectionNumber, "inspections.txt",
         ColumnKind::KeyNumber},
        {tableInfoOf<TransportTable>(), TransportTable::ModelName, "models.txt",
         ColumnKind::KeyText},
        {tableInfoOf<TransportTable>(), TransportTable::OwnerNumber, "owners.txt",
         ColumnKind::KeyNumber},
    };
    for (const Reference& r : references) {
        SCOPED_TRACE(std::string(r.table->file) + " column " + std::to_string(r.column));
        EXPECT_EQ(r.table->kindOf(r.column), ColumnKind::Reference);
        const TableInfo* referenced = r.table->referencedBy(r.column);
        // Asserted, as is the key column below, because the next lines use the result: a null
        // pointer would be dereferenced, and a negative column would be passed to kindOf.
        ASSERT_NE(referenced, nullptr);
        EXPECT_EQ(std::string(referenced->file), r.referenced);
        ASSERT_GE(referenced->keyColumn, 0);
        EXPECT_EQ(referenced->kindOf(referenced->keyColumn), r.key);
    }
    // The opposite cases: a column that refers to nothing yields null, and a table without a key
    // reports -1.
    EXPECT_EQ(tableInfoOf<ModelTable>()->referencedBy(ModelTable::Name), nullptr);
    EXPECT_EQ(tableInfoOf<TransportTable>()->keyColumn, -1);
}

}  // namespace
