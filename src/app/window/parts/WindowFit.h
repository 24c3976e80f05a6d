#pragma once

#include <QSize>
#include <QWidget>

#include "platform/widgets/GridView.h"

// Sizes the window's parts to what they show: the columns to their titles and the rows first
// in sight, the window to the screen it is on. Stateless; the caller says when.

// Each column of the header grid head and the data grid table as wide as its title and the
// texts of the rows in sight need (never all rows: on a large table that would take
// seconds), at least its width as set now and at most kWidestFitted; both grids keep the
// same widths.
inline constexpr int kWidestFitted = 360;
void fitColumns(TStringGridView& head, TStringGridView& table);

// The window's least size as designed, or as much of it as the screen it is on has room for
// (the frame's own height left over): at a large scale factor a small screen holds fewer
// logical pixels than the design asks. A size larger than the room gets the room as well,
// and the window is moved where the whole of it is on the screen.
void fitToScreen(QWidget& window, QSize designedMinimum);
