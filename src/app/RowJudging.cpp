/*
 * Words, in Russian, why a save would leave a row out, and supplies the key lists of reference
 * cells. judgeRows gets a fault per row from judgeRow; reasonFor adds what only the cell's text
 * can tell, namely whether it is blank or resembles an existing key; leftOutReason turns both into
 * a sentence. The look-alike search and the key list draw on the same keyChoicesOf.
 */
#include "app/RowJudging.h"

#include "app/KeyChoices.h"
#include "app/KeyChoicesModel.h"
#include "platform/SysUtils.h"
#include "platform/widgets/TextCodec.h"
#include "storage/KeyIndex.h"

QString leftOutReason(const TableChoice& choice, RowFault fault, bool blankField,
                      const QString& note) {
    // A fault whose column lies outside the table gets an empty field name, so no title is looked
    // up for it.
    const int col = fault.column;
    const QString field = col >= 0 && col < choice.columns
                              ? QString::fromUtf8("«%1»").arg(
                                    QString::fromUtf8(choice.titles[static_cast<std::size_t>(col)]))
                              : QString();
    QString reason;
    switch (fault.fault) {
        case Fault::None:
            return {};
        case Fault::Empty:
            reason = QString::fromUtf8("не заполнено поле %1").arg(field);
            break;
        case Fault::BreakWord:
            reason = QString::fromUtf8(
                         "в поле %1 есть слово, начинающееся с «<», а файл не "
                         "может хранить такие слова")
                         .arg(field);
            break;
        case Fault::ZeroNumber:
            reason = QString::fromUtf8("в поле %1 нужен номер больше нуля").arg(field);
            break;
        case Fault::Unresolved: {
            const TableChoice::Reference* reference = choice.referenceAt(col);
            if (blankField) {
                reason = QString::fromUtf8("не заполнено поле %1").arg(field);
            } else if (reference) {
                // One arg() call fills all three places in a single pass, so a percent sign and
                // digit inside the note, which quotes a key, are not taken for a place to fill.
                reason = QString::fromUtf8("поле %1: %2%3")
                             .arg(field, QString::fromUtf8(reference->missing), note);
            } else {
                reason = QString::fromUtf8("поле %1 ссылается на несуществующую запись").arg(field);
            }
            break;
        }
    }
    return QString::fromUtf8("Строка не будет сохранена: %1.").arg(reason);
}

namespace {

// Cells are tested untrimmed: a row holding a single space is not empty and is judged.
bool isEmptyRow(const TStringGrid& grid, int row) {
    for (int col = 0; col < grid.ColCount(); ++col) {
        if (!grid.Cells(col, row).IsEmpty()) return false;
    }
    return true;
}

// What the reason adds when the text of a reference resembles a key of the referenced file
// up to look-alike letters (a Cyrillic «В» typed for a Latin «B»), or an empty text.
QString lookAlikeNote(const TableInfo& referenced, const AnsiString& text) {
    if (referenced.keyColumn < 0) return {};
    const std::shared_ptr<const KeyChoices> choices = keyChoicesOf(referenced);
    std::optional<std::string_view> key = choices->resembling(text.str());
    // Keys that are trimmed before they are looked up resemble a trimmed text.
    const AnsiString trimmed = Trim(text);
    if (!key && trimmed.str() != text.str()) key = choices->resembling(trimmed.str());
    if (!key) return {};
    const char* letters = nullptr;
    // The key is compared with the form of the text that has its length. For a typed text of two
    // letters between two spaces (4 bytes) and a key of 2 bytes, that is the trimmed text. The
    // script returned is the key's, so Latin means that the user typed Russian letters there.
    switch (
        differingLettersOf(*key, key->size() == text.str().size() ? text.str() : trimmed.str())) {
        case LetterScript::Latin:
            letters = "латинскими буквами там, где у вас русские";
            break;
        case LetterScript::Cyrillic:
            letters = "русскими буквами там, где у вас латинские";
            break;
        case LetterScript::Both:
            letters = "другими буквами, похожими на ваши";
            break;
    }
    return QString::fromUtf8("; похоже на «%1», но оно написано %2")
        .arg(toQString(AnsiString(*key)), QString::fromUtf8(letters));
}

QString reasonFor(const TableChoice& choice, const TStringGrid& grid, int row, RowFault fault) {
    const int col = fault.column;
    // Spaces alone count as blank here. The column is checked first because a fault need not name
    // one.
    const bool blank = col >= 0 && col < grid.ColCount() && Trim(grid.Cells(col, row)).IsEmpty();
    QString note;
    // The look-alike search is made only for this case, the one in which leftOutReason uses the
    // note.
    if (fault.fault == Fault::Unresolved && !blank) {
        if (const TableChoice::Reference* reference = choice.referenceAt(col)) {
            note = lookAlikeNote(*reference->table, grid.Cells(col, row));
        }
    }
    return leftOutReason(choice, fault, blank, note);
}

}  // namespace

std::vector<QString> judgeRows(const TableChoice& choice, const TStringGrid& grid, int first,
                               int last) {
    std::vector<QString> reasons;
    // A grid being set up for another table has other columns; it is judged once loaded.
    if (grid.ColCount() != choice.columns) return reasons;
    // References are resolved through the kept key indexes: a file is read again only when
    // it has changed.
    for (int row = first; row <= last; ++row) {
        if (isEmptyRow(grid, row)) {
            // The empty text keeps the result in step with the rows: element i belongs to row
            // first + i, so with first = 3, row 5 is element 2.
            reasons.emplace_back();
            continue;
        }
        reasons.push_back(reasonFor(choice, grid, row, judgeRow(*choice.table, grid, row)));
    }
    return reasons;
}

// Returns null when the referenced table has no key column, so there is no list to offer.
std::unique_ptr<KeyListModel> referenceKeys(const TableChoice::Reference& reference) {
    if (reference.table->keyColumn < 0) return nullptr;
    return std::make_unique<KeyChoicesModel>(keyChoicesOf(*reference.table));
}
