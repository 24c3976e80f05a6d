#pragma once

#include <QAction>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/window/parts/UndoCommands.h"
#include "platform/AnsiString.h"
#include "platform/widgets/GridView.h"
#include "storage/KeyIndex.h"

class StatusLine;
class TableSession;

// New records with their numbers.
//
// A table keyed by a number offers a new row the next free one: one above the largest number
// in the grid and in the table's file (a record deleted in the grid but still in the file
// keeps its number). It is shown greyed in the empty key cell of an empty row (the input row,
// rows just added) and put there only once the clerk types into another cell of that row, in
// the same undo step: a row the clerk never typed into is neither made nor changed by it, and
// a number typed by the clerk stands. A paste keeps to what it pastes.
//
// A reference cell whose key names nothing offers «Создать владельца 9» (the grid's context
// menu, Ctrl+Shift+N): the referenced table is shown in place of this one (the one left, with
// its unsaved edits, one Ctrl+Z away, as any table switch) on a new row holding that key. Once
// a save has written a record with that key, the window shows the table it came from again,
// as it was left, on the same row and column. Choosing another table meanwhile forgets the
// way back.
//
// Needs the data grid, the session and the status line; all must outlive it. The form owns it.
class NewRecords : public QObject {
  public:
    NewRecords(TStringGridView& table, TableSession& session, StatusLine& status);
    NewRecords(const NewRecords&) = delete;
    NewRecords& operator=(const NewRecords&) = delete;

    // The number offered to grid row row when text stands in its column col: the next free
    // one for the empty key cell of an empty row of a number-keyed table, else empty.
    QString offeredNumber(int col, int row, const AnsiString& text) const;
    // The next free number of the shown table, or nullopt when it is not keyed by a number
    // (or its numbers are used up).
    std::optional<std::uint32_t> nextNumber() const;

    // «Создать …» of the current cell; disabled where its key names a record or it is no
    // reference. In the grid's context menu; its key works while the grid has the focus.
    QAction* createAction() const { return create_; }

  private:
    struct Origin {
        TableState left;  // the table the clerk came from, as it was
        int row;          // grid row and column of the reference
        int col;
        int target;  // the selector item of the referenced table
        AnsiString key;
    };

    int numberKeyColumn() const;
    bool emptyApartFrom(int row, int col) const;
    void cellTyped(int col, int row);
    void updateCreate();
    void createReferenced();
    void tableSaved(int k);
    void goBack();

    TStringGridView& table_;
    TableSession& session_;
    StatusLine& status_;
    QAction* create_ = nullptr;  // owned by the data grid
    // The largest number of the grid's key column, while none of its cells changed.
    mutable std::optional<std::uint64_t> gridLargest_;
    // The largest number of the file, for the key index it was taken from.
    mutable std::shared_ptr<const KeyIndex> fileIndex_;
    mutable std::uint64_t fileLargest_ = 0;
    std::optional<Origin> origin_;
    bool returning_ = false;
};
