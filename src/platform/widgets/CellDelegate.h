#pragma once

#include <QStyledItemDelegate>

class TStringGridView;

// The cells' editor and drawing for view, owned by it: a line edit that refuses what the grid
// cannot hold and completes the texts the view offers for the column; the whole text of a cut
// cell as its tooltip; flags as check boxes; Ctrl+Tab out of an open edit; a new input row
// after the last one is typed into.
QStyledItemDelegate* makeCellDelegate(TStringGridView& view);
