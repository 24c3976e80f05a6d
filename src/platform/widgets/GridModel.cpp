#include "platform/widgets/GridModel.h"

#include <QApplication>
#include <QPalette>

#include "platform/widgets/TextCodec.h"

GridModel::GridModel(TStringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    grid_.setObserver(this);
}

GridModel::~GridModel() { grid_.setObserver(nullptr); }

bool GridModel::acceptsText(const QString& text) const {
    std::optional<AnsiString> bytes = toAnsiString(text);
    return bytes && (!textRule_ || textRule_(*bytes));
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.RowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return toQString(grid_.Cells(index.column(), index.row()));
        case Qt::BackgroundRole:
            if (isFixed(index.column())) return QApplication::palette().button();
            return {};
        default:
            return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    std::optional<AnsiString> bytes = toAnsiString(value.toString());
    if (!bytes || (textRule_ && !textRule_(*bytes))) return false;
    // The grid tells us through cellChanged, and only if the text really changed.
    grid_.setCells(index.column(), index.row(), std::move(*bytes));
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
    if (isFixed(index.column())) return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_) flags |= Qt::ItemIsEditable;
    return flags;
}

void GridModel::gridAboutToReset() { beginResetModel(); }

void GridModel::gridReset() { endResetModel(); }

void GridModel::rowsAboutToBeInserted(int first, int last) { beginInsertRows({}, first, last); }

void GridModel::rowsInserted() { endInsertRows(); }

void GridModel::rowsAboutToBeRemoved(int first, int last) { beginRemoveRows({}, first, last); }

void GridModel::rowsRemoved() { endRemoveRows(); }

void GridModel::cellChanged(int col, int row) {
    const QModelIndex changed = index(row, col);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void GridModel::columnWidthChanged(int col) { emit widthChanged(col, grid_.ColWidths(col)); }
