#include "tables/categories.h"

#include <array>

#include "platform/SysUtils.h"
#include "storage/TableProtocol.h"

Category::Category(const TStringGrid& grid, int row)
    : id(grid.Cells(0, row)), description(grid.Cells(1, row)) {}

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
    return firstFault({textFault(category.id, 0, true), textFault(category.description, 1, false)});
}

namespace {

struct CategoryTable {
    using Record = Category;
    using Key = AnsiString;
    static constexpr const char* kFile = "categories.txt";
    static constexpr int kColumns = 2;
    static constexpr std::array<const char*, 0> kReferences{};

    static std::unique_ptr<Category> read(RecordStream& in) { return readCategory(in); }
    static AnsiString format(const Category& category) { return formatCategory(category); }
    static RowFault check(const Category& category) { return checkCategory(category); }
    static void show(const Category& category, TStringGrid& grid, int row) {
        grid.setCells(0, row, category.id);
        grid.setCells(1, row, category.description);
    }
    static const AnsiString& keyOf(const Category& category) { return category.id; }
    static std::optional<AnsiString> prepareKey(const AnsiString& key) { return Trim(key); }
};

}  // namespace

void loadCategories(TStringGrid& grid) { loadTable<CategoryTable>(grid); }

bool saveCategories(const TStringGrid& grid) { return saveTable<CategoryTable>(grid); }

std::unique_ptr<Category> findCategory(AnsiString key) { return findRecord<CategoryTable>(key); }
