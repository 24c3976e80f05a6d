/*
 * Holds the fixed list of table choices, built once during static initialization by joining the
 * window's texts with each table's descriptor. tableChoice hands out references into that list,
 * which stay valid while the program runs; code that runs during another file's static
 * initialization cannot count on the list being built.
 */
#include "app/TableChoices.h"

#include <cstddef>

#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

// The choice of a table: the selector's item text, and the rest from the table's descriptor.
template <TableDescriptor Table>
TableChoice choiceOf(const char* item, const char* record) {
    const TableInfo* info = tableInfoOf<Table>();
    TableChoice choice{.item = item,
                       .record = record,
                       .table = info,
                       .columns = info->columnCount(),
                       .load = info->load,
                       .save = info->save,
                       .check = info->checkRow,
                       .references = {}};
    // Going through the columns in ascending order is what puts references in column order. A
    // column that refers to no table adds nothing.
    for (int col = 0; col < info->columnCount(); ++col) {
        if (const TableInfo* referenced = info->referencedBy(col)) {
            choice.references.push_back(
                {col, referenced, info->columns[static_cast<std::size_t>(col)].missing});
        }
    }
    return choice;
}

// An entry's position is its item number: kVehiclesItem (5) means the sixth entry, so a change of
// order here must be matched there.
const auto kChoices = std::to_array<TableChoice>({
    choiceOf<CategoryTable>(WINDOW_TEXT("Tables", "Категории"), WINDOW_TEXT("Tables", "категорию")),
    choiceOf<FuelTable>(WINDOW_TEXT("Tables", "Топлива"), WINDOW_TEXT("Tables", "топливо")),
    choiceOf<ModelTable>(WINDOW_TEXT("Tables", "Модели"), WINDOW_TEXT("Tables", "модель")),
    choiceOf<InspectionTable>(WINDOW_TEXT("Tables", "Техосмотры"),
                              WINDOW_TEXT("Tables", "техосмотр")),
    choiceOf<OwnerTable>(WINDOW_TEXT("Tables", "Владельцы"), WINDOW_TEXT("Tables", "владельца")),
    choiceOf<TransportTable>(WINDOW_TEXT("Tables", "Транспортные средства"),
                             WINDOW_TEXT("Tables", "транспортное средство")),
});
static_assert(kChoices.size() == kTableCount, "kTableCount is the length of this list");

}  // namespace

const TableChoice& tableChoice(int k) { return kChoices[static_cast<std::size_t>(k)]; }

const TableChoice::Reference* TableChoice::referenceAt(int col) const {
    for (const Reference& reference : references) {
        // The test for a negative column keeps a fault without a column (-1) from matching a
        // Reference left at its default of -1.
        if (reference.column >= 0 && reference.column == col) return &reference;
    }
    return nullptr;
}
