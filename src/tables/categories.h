#pragma once

#include <array>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"
#include "storage/TableDescriptor.h"

// The categories table, "categories.txt": an identifier, the key by which models refer to a
// category, and a free description.
class Category {
  public:
    Category() = default;
    // From the two cells of one grid row, as they stand (untrimmed).
    Category(const TStringGrid& grid, int row);
    Category(AnsiString id, AnsiString description);

    AnsiString id;
    AnsiString description;
};

// The table's reader, formatter and validity rule, as CategoryTable below declares them; what
// each does is said once, in RecordLayout.h.
std::unique_ptr<Category> readCategory(RecordStream& in);
AnsiString formatCategory(const Category& category);
RowFault checkCategory(const Category& category);

// The table as the protocols, the window and the tools see it.
struct CategoryTable {
    using Record = Category;
    enum Column : int { Id, Description };
    static constexpr const char* kFile = "categories.txt";
    static constexpr std::array kColumns{
        keyTextColumn("identifier", WINDOW_TEXT("Columns", "Идентификатор"), 100),
        textColumn("description", WINDOW_TEXT("Columns", "Описание"), 300),
    };
    static constexpr std::tuple kMembers{&Category::id, &Category::description};
    static constexpr std::array kLayout{field(Id), field(Description)};

    using Key = AnsiString;
    static constexpr auto prepareKey = trimmedTextKey;
    static AnsiString referredAs(const AnsiString& key) { return key; }
    static constexpr int kDetailColumn = Description;
};

template <>
struct TableOfRecord<Category> {
    using type = CategoryTable;
};

void loadCategories(TStringGrid& grid);
// Returns true if "categories.txt" was rewritten.
bool saveCategories(const TStringGrid& grid);

// The first category whose identifier equals the trimmed key, byte for byte; nullptr if none.
std::unique_ptr<Category> findCategory(AnsiString key);
