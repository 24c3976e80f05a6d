#pragma once

#include <cstddef>
#include <vector>

#include "platform/TStringGrid.h"

// Fields too large for a text of the window: Qt's Windows-1251 decoder gives an empty text
// for 512 MiB or more (see toQString), so such a field would be shown and exported as empty.
// The command line finds them first and says so.

// The largest field, in bytes, that the window's text can hold.
inline constexpr std::size_t kLargestShownField = (std::size_t{1} << 29) - 1;

struct LargeField {
    int row = 0;  // the grid row, which is the record's number from 0 in file order
    int column = 0;
    std::size_t bytes = 0;
};

// The fields of grid larger than kLargestShownField in its first columns columns, in row
// order, by column within a row.
std::vector<LargeField> largeFields(const TStringGrid& grid, int columns);
