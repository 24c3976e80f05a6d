#pragma once

#include <QString>

#include "app/TableChoices.h"
#include "platform/AnsiString.h"
#include "platform/widgets/GridView.h"

class NewRecords;
class TableSession;

// Names beside numbers: each reference cell of the data grid shows, greyed after its key,
// what the key names (the referenced record's detail: an owner's name, a model's make, an
// inspection's date), or that it names nothing; the key cell of an empty row shows the number
// a new record would take (see NewRecords). These are notes of the view (GridModel's cell
// notes): the grid keeps only the table's own columns and texts, so a save, the recovery
// files, copy, find and sort never see them. Each is looked up in the kept key index for the
// cells painted only, and follows the key as it is typed.
//
// Needs the data grid, the session (which table is shown) and the new records; all must
// outlive it. The form owns it.
class ReferenceNames {
  public:
    ReferenceNames(TStringGridView& table, const TableSession& session, const NewRecords& records);
    ~ReferenceNames();
    ReferenceNames(const ReferenceNames&) = delete;
    ReferenceNames& operator=(const ReferenceNames&) = delete;

    // What text in a cell of reference names: the referenced record's detail, the reference's
    // «нет …» when it names none, empty for an empty key.
    static QString nameOf(const TableChoice::Reference& reference, const AnsiString& text);

  private:
    TStringGridView& table_;
};
