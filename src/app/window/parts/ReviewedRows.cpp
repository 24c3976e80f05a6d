/*
 * Finds the rows that a save would drop or rewrite, and serves them to a view as a read-only
 * table. One pass walks the grid and the table's list of faulty rows side by side; a faulty row
 * gets its reason from the rule, another is formatted as a save would do it in a one-row copy and
 * compared cell by cell. The shown grid is never changed. The model then answers from its own
 * list, so later edits of the grid do not reach it.
 */
#include "app/window/parts/ReviewedRows.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

#include "app/TableTexts.h"
#include "app/rows/RowJudging.h"
#include "platform/widgets/TextCodec.h"
#include "storage/KeyIndex.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ReviewedRows)
};

QString titleOf(const TableChoice& choice, int col) { return titleText(choice, col); }

// A flag is told with its meaning: "1" is yes, any other text no.
QString writtenText(const TableInfo& table, int col, const AnsiString& text) {
    if (table.kindOf(col) != ColumnKind::Flag) return toQString(text);
    return text == "1" ? Text::tr("1 (да)") : Text::tr("0 (нет)");
}

// What a save writes for a number or flag cell of row that it writes otherwise than shown,
// told by the table's own formatter (the row read back from the text a save writes).
void describeWritten(const TableChoice& choice, const TStringGrid& grid, ReviewedRow& reviewed) {
    const TableInfo& table = *choice.table;
    // The formatter writes into the grid it is given, so it gets a copy of the one row.
    TStringGrid copy(grid.ColCount(), 1);
    for (int col = 0; col < grid.ColCount(); ++col) {
        copy.setCells(col, 0, grid.Cells(col, reviewed.row));
    }
    table.showAsSaved(copy, 0);
    QStringList changes;
    for (int col = 0; col < table.columnCount(); ++col) {
        const ColumnKind kind = table.kindOf(col);
        if (kind != ColumnKind::Number && kind != ColumnKind::Flag) continue;
        const AnsiString& shown = grid.Cells(col, reviewed.row);
        const AnsiString& written = copy.Cells(col, 0);
        // A blank cell is written as the 0 (or unticked box) it stands for.
        if (Trim(shown).IsEmpty() || shown == written) continue;
        // The first changed cell becomes the one to go to. Its title is shown as the row's field,
        // so only later changes name theirs: with columns 2 and 5 changed, column is 2 and just
        // the second part begins with a title.
        if (reviewed.column < 0) reviewed.column = col;
        const QString change = Text::tr("«%1» запишется как %2")
                                   .arg(toQString(shown), writtenText(table, col, written));
        changes.push_back(col == reviewed.column
                              ? change
                              : Text::tr("поле «%1»: %2").arg(titleOf(choice, col), change));
    }
    // Stays empty when no number or flag cell differs, and the caller then drops the row.
    reviewed.outcome = changes.join("; ");
}

}  // namespace

std::vector<ReviewedRow> reviewedRows(const TableChoice& choice, const TStringGrid& grid) {
    std::vector<ReviewedRow> reviewed;
    const TableInfo& table = *choice.table;
    // A grid being set up for another table has other columns: nothing a save would write.
    if (grid.ColCount() != choice.columns) return reviewed;
    bool numbersOrFlags = false;
    for (int col = 0; col < table.columnCount(); ++col) {
        const ColumnKind kind = table.kindOf(col);
        numbersOrFlags = numbersOrFlags || kind == ColumnKind::Number || kind == ColumnKind::Flag;
    }
    // Must be in ascending row order: a single iterator follows it through the grid.
    const std::vector<LeftOutRow> faulty = table.faultyRows(grid);
    auto nextFaulty = faulty.begin();
    for (int at = 0; at < grid.RowCount(); ++at) {
        const bool fails = nextFaulty != faulty.end() && nextFaulty->row == at;
        // Only the rows the rule fails, and those with a number or flag cell, need a look.
        if (!fails && !numbersOrFlags) {
            // One short of the target, as the loop adds 1: at row 3 with the next fault in row 40,
            // at becomes 39 and the loop goes on at 40.
            at = nextFaulty == faulty.end() ? grid.RowCount() : nextFaulty->row - 1;
            continue;
        }
        // The iterator moves on before the check for an empty row; left standing on a skipped row,
        // it would match no later one.
        const RowFault fault = fails ? (nextFaulty++)->fault : RowFault{};
        if (isEmptyRow(grid, at)) continue;
        ReviewedRow row;
        row.row = at;
        if (fails) {
            row.leftOut = true;
            row.column = fault.column;
            row.outcome =
                Text::tr("не сохранится: %1").arg(faultReason(choice, grid, row.row, fault));
        } else {
            if (writtenOtherwise(choice, grid, at).text.isEmpty()) continue;
            describeWritten(choice, grid, row);
            if (row.outcome.isEmpty()) continue;
        }
        row.record = toQString(grid.Cells(0, row.row));
        // A fault may name no column of the table; field then stays empty.
        if (row.column >= 0 && row.column < choice.columns) {
            row.field = titleOf(choice, row.column);
            // The text the cell holds, so that the clerk sees which key names nothing.
            const AnsiString& cell = grid.Cells(row.column, row.row);
            if (row.leftOut && !Trim(cell).IsEmpty()) {
                row.field += QString::fromUtf8(" «%1»").arg(toQString(cell));
            }
        }
        reviewed.push_back(std::move(row));
    }
    return reviewed;
}

ReviewedRowsModel::ReviewedRowsModel(std::vector<ReviewedRow> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)) {}

int ReviewedRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: lines have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReviewedRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ReviewedRowsModel::data(const QModelIndex& index, int role) const {
    // Checked here because at() does not check its range.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const ReviewedRow& row = at(index.row());
    switch (index.column()) {
        case Row:
            // Grid rows count from 0, the clerk's from 1.
            return row.row + 1;
        case Record:
            return row.record;
        case Field:
            return row.field;
        case Outcome:
            return row.outcome;
        default:
            return {};
    }
}

QVariant ReviewedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    switch (section) {
        case Row:
            return Text::tr("Строка");
        case Record:
            return Text::tr("Запись");
        case Field:
            return Text::tr("Поле");
        case Outcome:
            return Text::tr("Что будет при сохранении");
        default:
            return {};
    }
}
