#pragma once

#include <array>

#include "platform/TStringGrid.h"

// The six tables the selector offers, in the order of its items: what each shows in the
// grids and which loader and saver it uses. Texts are UTF-8, as written here.
struct TableChoice {
    static constexpr int kMaxColumns = 5;

    const char* item;  // the selector's item text
    int columns;
    std::array<int, kMaxColumns> widths;
    std::array<const char*, kMaxColumns> titles;
    void (*load)(TStringGrid& grid);
    bool (*save)(const TStringGrid& grid);
};

inline constexpr int kTableCount = 6;
inline constexpr int kVehiclesItem = 5;

// Item k of the selector, 0 <= k < kTableCount.
const TableChoice& tableChoice(int k);
