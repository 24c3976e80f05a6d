#include "app/window/ReferenceNames.h"

#include "app/TableTexts.h"
#include "app/window/NewRecords.h"
#include "app/window/TableSession.h"
#include "platform/SysUtils.h"
#include "platform/widgets/TextCodec.h"
#include "storage/KeyIndex.h"

ReferenceNames::ReferenceNames(TStringGridView& table, const TableSession& session,
                               const NewRecords& records)
    : table_(table) {
    table_.gridModel().setCellNotes(
        [&session, &records](int col, int row, const AnsiString& text) -> QString {
            const int k = session.shown();
            if (k < 0) return {};
            if (const TableChoice::Reference* reference = tableChoice(k).referenceAt(col)) {
                return nameOf(*reference, text);
            }
            return records.offeredNumber(col, row, text);
        });
}

// The grid outlives this: it must not ask any more.
ReferenceNames::~ReferenceNames() { table_.gridModel().setCellNotes(nullptr); }

QString ReferenceNames::nameOf(const TableChoice::Reference& reference, const AnsiString& text) {
    if (reference.table->keyColumn < 0 || Trim(text).IsEmpty()) return {};
    // The first rows of a load are painted while the files they name are still read.
    if (keyIndexBeingRead(*reference.table)) return {};
    // One stat of the file per cell painted: the index is read again only when it changed.
    const KeyIndex& index = keyIndexOf(*reference.table);
    const std::optional<std::size_t> entry = index.entryOf(text);
    if (!entry) return missingText(reference);
    return toQString(AnsiString(index.keys().detail(*entry)));
}
