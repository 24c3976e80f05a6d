#pragma once

#include <cstddef>
#include <vector>

#include "platform/TStringGrid.h"
#include "storage/RowFault.h"
#include "storage/TableDescriptor.h"

// The six tables the selector offers, in the order of its items. The selector's item text is
// the window's own; everything else is the table's descriptor's (titles, widths and what a
// reference that names nothing means are its columns'). Texts are UTF-8.
struct TableChoice {
    // A column that names a record of another table by its key.
    struct Reference {
        int column = -1;                   // -1: no reference
        const TableInfo* table = nullptr;  // the referenced table
        const char* missing = nullptr;     // what it means when the key names nothing
    };

    const char* item;  // the selector's item text
    const char* record;  // one record, as «Создать …» names it (accusative: «владельца»)
    // From the descriptor:
    const TableInfo* table;
    int columns;
    void (*load)(TStringGrid& grid);
    bool (*save)(const TStringGrid& grid);
    // The table's validity rule applied to one grid row, as the saver applies it.
    RowFault (*check)(const TStringGrid& grid, int row);
    std::vector<Reference> references;  // in column order

    // Column col's title and width in the window.
    const char* title(int col) const { return table->columns[static_cast<std::size_t>(col)].title; }
    int width(int col) const { return table->columns[static_cast<std::size_t>(col)].width; }
    // The reference in column col, or nullptr.
    const Reference* referenceAt(int col) const;
};

inline constexpr int kTableCount = 6;
inline constexpr int kVehiclesItem = 5;

// Item k of the selector, 0 <= k < kTableCount.
const TableChoice& tableChoice(int k);
