#include "app/RowJudging.h"

#include "platform/SysUtils.h"
#include "platform/widgets/TextCodec.h"
#include "storage/ReadingScope.h"

QString leftOutReason(const TableChoice& choice, RowFault fault, bool blankField) {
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
                reason = QString::fromUtf8("поле %1: %2")
                             .arg(field, QString::fromUtf8(reference->missing));
            } else {
                reason = QString::fromUtf8("поле %1 ссылается на несуществующую запись").arg(field);
            }
            break;
        }
    }
    return QString::fromUtf8("Строка не будет сохранена: %1.").arg(reason);
}

namespace {

bool isEmptyRow(const TStringGrid& grid, int row) {
    for (int col = 0; col < grid.ColCount(); ++col) {
        if (!grid.Cells(col, row).IsEmpty()) return false;
    }
    return true;
}

QString reasonFor(const TableChoice& choice, const TStringGrid& grid, int row, RowFault fault) {
    const int col = fault.column;
    const bool blank = col >= 0 && col < grid.ColCount() && Trim(grid.Cells(col, row)).IsEmpty();
    return leftOutReason(choice, fault, blank);
}

}  // namespace

std::vector<QString> judgeRows(const TableChoice& choice, const TStringGrid& grid, int first,
                               int last) {
    std::vector<QString> reasons;
    // A grid being set up for another table has other columns; it is judged once loaded.
    if (grid.ColCount() != choice.columns) return reasons;
    // One reading of each referenced file for all these rows.
    ReadingScope scope;
    for (int row = first; row <= last; ++row) {
        if (isEmptyRow(grid, row)) {
            reasons.emplace_back();
            continue;
        }
        reasons.push_back(reasonFor(choice, grid, row, choice.check(grid, row)));
    }
    return reasons;
}

QStringList referenceKeys(const TableChoice::Reference& reference) {
    const TableInfo& referenced = *reference.table;
    if (referenced.keyColumn < 0) return {};
    TStringGrid scratch(referenced.columnCount(), 1);
    referenced.load(scratch);
    QStringList keys;
    for (int row = 0; row < scratch.RowCount(); ++row) {
        const AnsiString& key = scratch.Cells(referenced.keyColumn, row);
        if (key.IsEmpty()) continue;
        const QString shown = toQString(key);
        if (!keys.contains(shown)) keys.push_back(shown);
    }
    return keys;
}
