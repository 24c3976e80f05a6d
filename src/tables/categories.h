#pragma once

#include <memory>

#include "platform/AnsiString.h"
#include "platform/TStringGrid.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"

// The categories table, "categories.txt": an identifier, the key by which models refer to a
// category, and a free description. Columns: 0 identifier, 1 description.
class Category {
  public:
    // From the two cells of one grid row, as they stand (untrimmed).
    Category(const TStringGrid& grid, int row);
    Category(AnsiString id, AnsiString description);

    AnsiString id;
    AnsiString description;
};

// The next record of the file, or nullptr when the end was met after the identifier.
std::unique_ptr<Category> readCategory(RecordStream& in);

// The record's text: trimmed identifier and description, each followed by the field break.
AnsiString formatCategory(const Category& category);

// The validity rule: a non-blank identifier and texts that the file can hold.
RowFault checkCategory(const Category& category);

void loadCategories(TStringGrid& grid);
// Returns true if "categories.txt" was rewritten.
bool saveCategories(const TStringGrid& grid);

// The first category whose identifier equals the trimmed key, byte for byte; nullptr if none.
std::unique_ptr<Category> findCategory(AnsiString key);
