#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "app/TableChoices.h"
#include "platform/TStringGrid.h"
#include "platform/widgets/KeyPopup.h"

// What the window tells the user about rows before a save: why a row would be left out, and
// which keys a reference cell can take. Both use the tables' own rules and the key indexes
// kept per file (storage/KeyIndex.h).

// For each row first..last of grid, shown as table choice, the reason in plain Russian why a
// save made now would leave it out, or an empty text when it would be written. Fully empty
// rows (the input row, rows just added) get no reason. References are resolved against the
// files as they are now, as the save resolves them.
std::vector<QString> judgeRows(const TableChoice& choice, const TStringGrid& grid, int first,
                               int last);

// The reason in plain Russian why a save leaves out a row of table choice with this fault, or
// an empty text for no fault; blankField says whether the failing cell is blank, which makes
// an unresolved reference an unfilled field. note, if any, follows what an unresolved
// reference means (the key it resembles).
QString leftOutReason(const TableChoice& choice, RowFault fault, bool blankField,
                      const QString& note = {});

// The key list of a reference cell: the keys the referenced table's file holds now, exactly
// as its finder matches them, in file order, each once, with what each names.
std::unique_ptr<KeyListModel> referenceKeys(const TableChoice::Reference& reference);
