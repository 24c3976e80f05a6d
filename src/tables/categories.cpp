/*
 * Binds the shared record and table templates to CategoryTable, so that reading, formatting,
 * checking, loading, saving and finding follow one declared layout.
 */
#include "tables/categories.h"

#include "storage/TableProtocol.h"

Category::Category(const TStringGrid& grid, int row) {
    // Both members are already empty strings when this body fills them.
    fillFromRow<CategoryTable>(*this, grid, row);
}

Category::Category(AnsiString id_, AnsiString description_)
    : id(std::move(id_)), description(std::move(description_)) {}

std::unique_ptr<Category> readCategory(RecordStream& in) { return readRecord<CategoryTable>(in); }

AnsiString formatCategory(const Category& category) {
    return formatRecord<CategoryTable>(category);
}

RowFault checkCategory(const Category& category) { return checkRecord<CategoryTable>(category); }

// Explicit instantiation emits the function here, for units that see only its declaration to link
// against.
template const TableInfo* tableInfoOf<CategoryTable>();

void loadCategories(TStringGrid& grid) { loadTable<CategoryTable>(grid); }

bool saveCategories(const TStringGrid& grid) { return saveTable<CategoryTable>(grid); }

std::unique_ptr<Category> findCategory(AnsiString key) { return findRecord<CategoryTable>(key); }
