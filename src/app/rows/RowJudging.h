#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/TableChoices.h"
#include "platform/TStringGrid.h"
#include "platform/widgets/GridModel.h"
#include "platform/widgets/KeyPopup.h"

// What the window tells the user about rows before a save: why a row would be left out, and
// which keys a reference cell can take. Both use the tables' own rules and the key indexes
// kept per referenced file (storage/KeyIndex.h).

// For each row first..last of grid, shown as table choice, the reason in plain Russian why a
// save made now would leave it out, with the failing column; for a row it would write, a
// warning of what it would write differently from what the row shows (a number cell the cell
// rule does not read, a flag that is neither 1 nor 0, a key an earlier saved row already has),
// or an empty mark. Fully empty
// rows (the input row, rows just added) get no reason. References are resolved against the
// files as they are now, as the save resolves them.
// The rows of each key of a grid (a number key by its value), in grid order.
using KeyRows = std::unordered_map<std::string, std::vector<int>>;

// The rows of each key, found once and kept for later judgings, and kept up to date one key
// cell at a time: whoever changes a key cell says so before (keyChanging), and whoever moves
// rows (inserts or removes them above others) must forget it. Rows added at the end are
// empty and hold no key: nothing to forget then.
class GridKeys {
  public:
    const KeyRows& of(const TableInfo& table, const TStringGrid& grid);
    void forget() {
        rows_.reset();
        changed_.clear();
    }
    // The key cell of row is about to change (the grid still holds its old text): the row
    // leaves the rows of its old key now and joins those of its new one when next asked. A
    // paste of many rows thus costs a look at each pasted key, never a new pass over the grid.
    void keyChanging(const TableInfo& table, const TStringGrid& grid, int row);
    // True if another row of grid has the key of row.
    bool repeated(const TableInfo& table, const TStringGrid& grid, int row);

  private:
    std::optional<KeyRows> rows_;
    std::vector<int> changed_;  // rows out of rows_ until their new keys are taken in
};

std::vector<RowMark> judgeRows(const TableChoice& choice, const TStringGrid& grid, int first,
                               int last, GridKeys& keys);
// Of those warnings, the one of a cell a save writes otherwise than it shows (a number cell
// the cell rule does not read, a flag neither 1 nor 0), for row alone, or an empty mark: what
// the save review asks about.
RowMark writtenOtherwise(const TableChoice& choice, const TStringGrid& grid, int row);

// The reason in plain Russian why a save leaves out a row of table choice with this fault, or
// an empty text for no fault; blankField says whether the failing cell is blank, which makes
// an unresolved reference an unfilled field.
QString leftOutReason(const TableChoice& choice, RowFault fault, bool blankField);
// The same without the words around it ("не заполнено поле «Имя»").
QString leftOutCause(const TableChoice& choice, RowFault fault, bool blankField);
// Why a save leaves row out for fault, in plain Russian ("не заполнено поле «Имя»"); for a
// reference that names nothing but resembles a key up to look-alike Latin and Cyrillic
// letters, with the key it resembles.
QString faultReason(const TableChoice& choice, const TStringGrid& grid, int row, RowFault fault);

// The key list of a reference cell: the keys the referenced table's file holds now, exactly
// as its finder matches them, in file order, each once, with what each names.
std::unique_ptr<KeyListModel> referenceKeys(const TableChoice::Reference& reference);
