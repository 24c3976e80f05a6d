/*
 * Shows a TStringGrid to Qt's views without a copy of its cells: data() reads the grid when asked,
 * and setData() writes to it. The grid answers a change through the observer calls, which become
 * the model's signals here, so an edit is announced by the grid and not by setData(). Row marks
 * are judged only when a view asks for them and kept in marks_, which has to follow the grid's
 * rows. While a load shows its first rows, shownSoFar_ holds how many the views were told of;
 * otherwise it is negative.
 */
#include "platform/widgets/GridModel.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <algorithm>

#include "platform/SysUtils.h"
#include "platform/widgets/TextCodec.h"

namespace {

// A cell longer than this is shown cut, with a note of how much is not shown: the text layout
// of a view cannot take hundreds of megabytes in one cell. The grid, the edit role and the
// file keep the whole text.
constexpr std::size_t kShownBytes = 64 * 1024;

QString shownText(const AnsiString& text) {
    const std::string& bytes = text.str();
    if (bytes.size() <= kShownBytes) return toQString(text);
    const std::size_t left = bytes.size() - kShownBytes;
    // Counts ending in 2 to 4 take the first form, except those ending in 12 to 14: 23 and 104 are
    // few, 13 and 112 are not.
    const bool few = left % 10 >= 2 && left % 10 <= 4 && (left % 100 < 12 || left % 100 > 14);
    // The Russian forms are chosen here, as before; a translation chooses its own by count.
    const QString more = few ? QCoreApplication::translate("GridModel", "… (ещё %1 байта)", nullptr,
                                                           static_cast<int>(left))
                             : QCoreApplication::translate("GridModel", "… (ещё %1 байт)", nullptr,
                                                           static_cast<int>(left));
    return toQString(std::string_view(bytes).substr(0, kShownBytes)) + more.arg(left);
}

}  // namespace

GridModel::GridModel(TStringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    grid_.setObserver(this);
}

// Unbinding calls into the grid, so the grid must outlive the model.
GridModel::~GridModel() { grid_.setObserver(nullptr); }

bool GridModel::acceptsText(const QString& text) const {
    std::optional<AnsiString> bytes = toAnsiString(text);
    return bytes && (!textRule_ || textRule_(*bytes));
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    switch (role) {
        case Qt::DisplayRole:
            // The arrow belongs to the shown text of row 0 alone; the edit role gives the text
            // without it, so it cannot be stored by an edit.
            if (index.row() == 0 && index.column() == sortIndicator_) {
                return shownText(grid_.Cells(index.column(), 0)) +
                       QString::fromUtf8(sortOrder_ == Qt::AscendingOrder ? " ▲" : " ▼");
            }
            return shownText(grid_.Cells(index.column(), index.row()));
        case Qt::EditRole:
            return toQString(grid_.Cells(index.column(), index.row()));
        case Qt::BackgroundRole:
            if (isFixed(index.column())) return QApplication::palette().button();
            // An empty text means the row has no mark. In a marked row the cell of the mark's own
            // column is orange whether or not it is a warning; the other cells tell a warning from
            // the rest by their shade. Fixed columns have returned already.
            if (const RowMark& mark = markOf(index.row()); !mark.text.isEmpty()) {
                if (mark.column == index.column()) return QColor(0xFF, 0xB0, 0x80);  // orange
                return mark.warning ? QColor(0xFF, 0xFA, 0xC8)                       // pale yellow
                                    : QColor(0xFF, 0xF0, 0xC0);                      // light amber
            }
            return {};
        case Qt::CheckStateRole:
            if (!isFlag(index.column())) return {};
            // Spaces around the digit do not matter: " 1 " is checked, while "0", an empty cell or
            // any other text is unchecked.
            return Trim(grid_.Cells(index.column(), index.row())) == "1" ? Qt::Checked
                                                                         : Qt::Unchecked;
        case kNoteRole:
            return noteOf(index.column(), index.row(), grid_.Cells(index.column(), index.row()));
        case Qt::ToolTipRole: {
            const QString& mark = markOf(index.row()).text;
            return mark.isEmpty() ? QVariant() : QVariant(mark);
        }
        default:
            return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    if (role == Qt::CheckStateRole && isFlag(index.column())) {
        const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
        grid_.setCells(index.column(), index.row(), checked ? "1" : "0");
        return true;
    }
    if (role != Qt::EditRole) return false;
    std::optional<AnsiString> bytes = toAnsiString(value.toString());
    // The same test as acceptsText(), made again on the bytes to be stored, because a caller can
    // reach setData() without the editor's validator.
    if (!bytes || (textRule_ && !textRule_(*bytes))) return false;
    // The grid tells us through cellChanged, and only if the text really changed.
    grid_.setCells(index.column(), index.row(), std::move(*bytes));
    return true;
}

// The text is passed in rather than read from the grid, so that an open editor can ask for the
// note of what is typed but not yet stored.
QString GridModel::noteOf(int col, int row, const AnsiString& text) const {
    return notes_ ? notes_(col, row, text) : QString();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
    if (isFixed(index.column())) return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_) flags |= Qt::ItemIsEditable;
    if (editable_ && isFlag(index.column())) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void GridModel::setSortIndicator(int col, Qt::SortOrder order) {
    const int before = sortIndicator_;
    sortIndicator_ = col;
    sortOrder_ = order;
    // Both header cells are drawn anew, the one losing the arrow and the one gaining it. A column
    // outside the grid, such as -1, is skipped, which is how the arrow is taken away.
    for (const int changed : {before, col}) {
        if (changed >= 0 && changed < grid_.ColCount() && grid_.RowCount() > 0) {
            emit dataChanged(index(0, changed), index(0, changed), {Qt::DisplayRole});
        }
    }
}

void GridModel::setFlagColumns(std::vector<int> columns) {
    beginResetModel();
    flagColumns_ = std::move(columns);
    endResetModel();
}

bool GridModel::isFlag(int col) const {
    return std::find(flagColumns_.begin(), flagColumns_.end(), col) != flagColumns_.end();
}

void GridModel::setRowJudge(RowJudge judge) {
    judge_ = std::move(judge);
    rejudge();
}

// Judges nothing itself: it starts the marks afresh and tells the views that colours and tooltips
// changed; their next questions reach markOf(), which calls the judge for the rows asked about.
void GridModel::rejudge() {
    marks_.assign(judge_ ? static_cast<std::size_t>(grid_.RowCount()) : 0);
    if (grid_.RowCount() > 0 && grid_.ColCount() > 0) {
        emit dataChanged(index(0, 0), index(grid_.RowCount() - 1, grid_.ColCount() - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
    }
}

const RowMark& GridModel::markOf(int row) const {
    static const RowMark kNone;
    const auto at = static_cast<std::size_t>(row);
    // Between the two halves of a reset the grid may have rows that the marks do not.
    if (!judge_ || at >= marks_.size() || shownSoFar_ >= 0) return kNone;
    if (!marks_.judged(at)) {
        // Judging reads the referenced files; rows shown together are judged together, so
        // that one reading serves the whole screen.
        int last = row;
        // The run goes down from row and stops at the last row, at kJudgedTogether rows or before
        // a row already judged. Asked for row 10 with row 14 judged, it covers 10 to 13 if the
        // limit allows four rows.
        while (last + 1 < static_cast<int>(marks_.size()) && last - row + 1 < kJudgedTogether &&
               !marks_.judged(static_cast<std::size_t>(last + 1))) {
            ++last;
        }
        std::vector<RowMark> reasons = judge_(grid_, row, last);
        for (int r = row; r <= last; ++r) {
            const auto i = static_cast<std::size_t>(r - row);
            // The judge may return fewer marks than rows asked for; the rows left over get an
            // empty mark.
            marks_.set(static_cast<std::size_t>(r),
                       i < reasons.size() ? std::move(reasons[i]) : RowMark());
        }
    }
    return marks_.of(at);
}

void GridModel::emitRowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, grid_.ColCount() - 1),
                     {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole, Qt::ToolTipRole});
}

// The reset stays open until gridReset() or, in a load that shows its first rows, the first
// gridShownSoFar() ends it.
void GridModel::gridAboutToReset() { beginResetModel(); }

void GridModel::gridReset() {
    // Sized before the reset ends, since views may read the model as soon as it does.
    if (judge_) marks_.assign(static_cast<std::size_t>(grid_.RowCount()));
    endResetModel();
}

void GridModel::rowsAboutToBeInserted(int first, int last) {
    // Kept because rowsInserted() is told no rows. Both ends are inclusive, so 3 to 5 makes a
    // count of 5 - 3 + 1 = 3 new marks.
    pending_ = {first, last};
    beginInsertRows({}, first, last);
}

void GridModel::rowsInserted() {
    // The marks change with the grid, between the two halves of the model's notification.
    if (judge_) {
        marks_.insert(static_cast<std::size_t>(pending_.first),
                      static_cast<std::size_t>(pending_.second - pending_.first + 1));
    }
    endInsertRows();
}

void GridModel::rowsAboutToBeRemoved(int first, int last) {
    pending_ = {first, last};
    beginRemoveRows({}, first, last);
}

void GridModel::rowsRemoved() {
    if (judge_) {
        marks_.erase(static_cast<std::size_t>(pending_.first),
                     static_cast<std::size_t>(pending_.second));
    }
    endRemoveRows();
}

void GridModel::cellChanged(int /*col*/, int row) {
    // One cell decides the whole row's mark.
    if (judge_) marks_.unjudge(static_cast<std::size_t>(row));
    // Sent after the old mark is given up, so that a view drawing the row again has it judged
    // anew.
    emitRowChanged(row);
}

// Called with 100, 250 and then 40 rows, it ends the reset with 100 rows, inserts 100 to 249, then
// removes 40 to 249. After the insertion row 99 is announced as changed too, because the load may
// have added to it since it was shown. shownSoFar_ changes between each begin and end call, so
// that views reading the model at the end find the new count.
void GridModel::gridShownSoFar(int rows, bool last) {
    if (shownSoFar_ < 0) {
        // The first rows end the reset that began the load.
        shownSoFar_ = rows;
        marks_.assign(0);
        endResetModel();
    } else {
        const int shown = shownSoFar_;
        if (rows > shown) {
            beginInsertRows({}, shown, rows - 1);
            shownSoFar_ = rows;
            endInsertRows();
        } else if (rows < shown) {
            // A load that begins again (its file changed under it).
            beginRemoveRows({}, rows, shown - 1);
            shownSoFar_ = rows;
            endRemoveRows();
        }
        if (shown > 0 && shown - 1 < rows) emitRowChanged(shown - 1);
    }
    if (!last) return;
    // Must come before rejudge(): markOf() gives no marks while this is zero or more, and the
    // views may ask for them during the signal.
    shownSoFar_ = -1;
    // Whole now: every row is judged when it is next shown.
    if (judge_) rejudge();
}

void GridModel::columnWidthChanged(int col) { emit widthChanged(col, grid_.ColWidths(col)); }
