#pragma once

#include <array>

#include "platform/TStringGrid.h"
#include "storage/RowFault.h"
#include "storage/TableDescriptor.h"

// The six tables the selector offers, in the order of its items. What is the window's own is
// stated here (item text, column titles and widths, what a reference that names nothing
// means); the rest is taken from the table's descriptor. Texts are UTF-8, as written here.
struct TableChoice {
    static constexpr int kMaxColumns = 5;
    static constexpr int kMaxReferences = 3;

    // A column that names a record of another table by its key.
    struct Reference {
        int column = -1;                   // -1: no reference
        const TableInfo* table = nullptr;  // the referenced table
        const char* missing = nullptr;     // what it means when the key names nothing
    };

    const char* item;  // the selector's item text
    std::array<int, kMaxColumns> widths;
    std::array<const char*, kMaxColumns> titles;
    // From the descriptor:
    const TableInfo* table;
    int columns;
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
