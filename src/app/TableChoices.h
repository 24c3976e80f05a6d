#pragma once

#include <array>

#include "platform/TStringGrid.h"
#include "storage/RowFault.h"

// The six tables the selector offers, in the order of its items: what each shows in the
// grids and which loader and saver it uses. Texts are UTF-8, as written here.
struct TableChoice {
    static constexpr int kMaxColumns = 5;
    static constexpr int kMaxReferences = 3;

    // A column that names a record of another table by its key.
    struct Reference {
        int column = -1;                // -1: no reference
        int table = -1;                 // the selector item of the referenced table
        const char* missing = nullptr;  // what it means when the key names nothing
    };

    const char* item;  // the selector's item text
    int columns;
    std::array<int, kMaxColumns> widths;
    std::array<const char*, kMaxColumns> titles;
    void (*load)(TStringGrid& grid);
    bool (*save)(const TStringGrid& grid);
    // The table's validity rule applied to one grid row through its row constructor, as the
    // saver applies it.
    RowFault (*check)(const TStringGrid& grid, int row);
    std::array<Reference, kMaxReferences> references;

    // The reference in column col, or nullptr.
    const Reference* referenceAt(int col) const;
};

inline constexpr int kTableCount = 6;
inline constexpr int kVehiclesItem = 5;

// Item k of the selector, 0 <= k < kTableCount.
const TableChoice& tableChoice(int k);
