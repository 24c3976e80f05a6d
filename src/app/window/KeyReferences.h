#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/widgets/GridView.h"
#include "storage/KeyCarry.h"

class EditTracker;
class TableSession;

// Keeps the records of other tables that name a key of the shown table from being left
// pointing at nothing unasked: deleting rows whose keys saved records name asks first, and a
// save that changes such keys offers to change those records' references with them, which are
// then carried into the referring files once the table's own file is written.
//
// A changed key is carried only when the grid leaves no doubt which record the references
// follow: its row is one the save writes, no other row still holds the old key (the references
// then already name a record), and no other row holds the new one (carrying would merge two
// records' references into one key; such a change is named in the question and not carried).
//
// Needs the window (over which it asks), the data grid and the session (which table is shown);
// all must outlive it. The form owns it.
class KeyReferences {
  public:
    KeyReferences(QWidget& window, TStringGridView& table, const TableSession& session);
    KeyReferences(const KeyReferences&) = delete;
    KeyReferences& operator=(const KeyReferences&) = delete;

    // Before rows of the shown table are deleted, keys being theirs: true when no saved
    // record of another table names one of keys, or the clerk chose to delete them anyway
    // (the default answer is not to).
    bool mayDelete(int rows, const std::vector<AnsiString>& keys) const;

    // The key changes a save is to carry into the referring files.
    struct Plan {
        std::vector<KeyChange> carry;    // agreed to: carried once the table's file is written
        std::vector<KeyChange> refused;  // onto a key another row holds: never carried
    };
    // Before the shown table is saved: the key changes of the rows tracker saw edited whose
    // old keys saved records of other tables name, asked about all at once; an empty plan when
    // there are none, nullopt when the clerk cancelled the save. Where the references cannot be
    // carried (carries false: a registry in a database), the question says so and offers only
    // to save without them.
    std::optional<Plan> beforeSave(const EditTracker& tracker, bool carries = true) const;
    // After the save that plan was made for (written: it replaced the file): carries the
    // agreed changes when it did, and returns what the status line adds to the save's report
    // (the records changed in each file, the files left as they were and why), or an empty text.
    QString afterSave(const Plan& plan, bool written) const;

  private:
    QWidget& window_;
    TStringGridView& table_;
    const TableSession& session_;
};
