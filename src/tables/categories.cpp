#include "tables/categories.h"

#include "platform/SysUtils.h"
#include "storage/TableProtocol.h"

Category::Category(const TStringGrid& grid, int row)
    : id(grid.Cells(CategoryTable::Id, row)),
      description(grid.Cells(CategoryTable::Description, row)) {}

Category::Category(AnsiString id_, AnsiString description_)
    : id(std::move(id_)), description(std::move(description_)) {}

std::unique_ptr<Category> readCategory(RecordStream& in) {
    AnsiString id = readField(in);
    if (atEnd(in)) return nullptr;
    AnsiString description = readField(in);
    return std::make_unique<Category>(std::move(id), std::move(description));
}

AnsiString formatCategory(const Category& category) {
    return Trim(category.id) + kFieldBreak + Trim(category.description) + kFieldBreak;
}

RowFault checkCategory(const Category& category) {
    return firstFault({textFault(category.id, CategoryTable::Id, true),
                       textFault(category.description, CategoryTable::Description, false)});
}

void CategoryTable::show(const Category& category, TStringGrid& grid, int row) {
    grid.setCells(Id, row, category.id);
    grid.setCells(Description, row, category.description);
}
const AnsiString& CategoryTable::keyOf(const Category& category) { return category.id; }
template const TableInfo* tableInfoOf<CategoryTable>();

void loadCategories(TStringGrid& grid) { loadTable<CategoryTable>(grid); }

bool saveCategories(const TStringGrid& grid) { return saveTable<CategoryTable>(grid); }

std::unique_ptr<Category> findCategory(AnsiString key) { return findRecord<CategoryTable>(key); }
