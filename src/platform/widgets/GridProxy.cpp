#include "platform/widgets/GridProxy.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/LookAlikes.h"
#include "platform/widgets/TextCodec.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// Where a byte sorts: by its lower-case letter, with ё just after е (in Windows-1251 it lies
// far from the other letters).
unsigned rank(unsigned char b) {
    constexpr unsigned char kSmallYo = 0xB8;
    constexpr unsigned char kSmallYe = 0xE5;
    const unsigned char folded = CellNeedle::fold(b);
    return folded == kSmallYo ? (kSmallYe << 1) | 1U : static_cast<unsigned>(folded) << 1;
}

// A text as the sort compares it, byte for byte: empty texts first, then numbers (digits
// alone) by value, then the other texts by letters without regard to case.
std::string sortKey(std::string_view text) {
    if (text.empty()) return {};
    std::string key;
    if (allDigits(text)) {
        const std::size_t first = std::min(text.find_first_not_of('0'), text.size());
        const std::size_t length = std::min<std::size_t>(text.size() - first, 255);
        key.push_back('\0');
        key.push_back(static_cast<char>(length));  // the longer number is the larger
        key.append(text, first, std::string::npos);
        return key;
    }
    key.reserve(1 + 2 * text.size());
    key.push_back('\1');
    for (const char c : text) {
        const unsigned weight = rank(static_cast<unsigned char>(c));
        key.push_back(static_cast<char>(weight >> 8));
        key.push_back(static_cast<char>(weight & 0xFF));
    }
    return key;
}

// Runs work(begin, end) over parts of the rows [0, count), on several threads when there are
// many: a filter pass over a million rows waits mostly on memory, cell after cell.
template <typename Work>
void inParts(int count, const Work& work) {
    constexpr int kPartRows = 1 << 16;
    constexpr unsigned kMostThreads = 8;
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const int parts =
        std::clamp(count / kPartRows, 1, static_cast<int>(std::min(cores, kMostThreads)));
    const auto begin = [&](int part) {
        return static_cast<int>(static_cast<long long>(count) * part / parts);
    };
    std::vector<std::jthread> threads;
    for (int part = 1; part < parts; ++part) {
        threads.emplace_back([&work, from = begin(part), to = begin(part + 1)] { work(from, to); });
    }
    work(0, begin(1));
}

}  // namespace

const std::array<unsigned char, 256>& CellNeedle::foldTable() {
    // Made once from Qt's own letter cases of the Windows-1251 characters.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> folded{};
        for (int b = 0; b < 256; ++b) {
            folded[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
            const AnsiString byte(std::string(1, static_cast<char>(b)));
            const std::optional<AnsiString> lower = toAnsiString(toQString(byte).toLower());
            if (lower && lower->Length() == 1)
                folded[static_cast<std::size_t>(b)] = lower->byteAt(0);
        }
        return folded;
    }();
    return table;
}

CellNeedle::CellNeedle(const AnsiString& bytes) {
    folded_.reserve(bytes.str().size());
    for (const char c : bytes.str()) {
        const auto b = static_cast<unsigned char>(c);
        if (!lookalike::isBlank(b)) folded_.push_back(static_cast<char>(lookalike::kSearched[b]));
    }
}

CellNeedle CellNeedle::nothing() {
    CellNeedle needle;
    needle.nothing_ = true;
    return needle;
}

bool CellNeedle::foundIn(std::string_view hay) const {
    if (nothing_) return false;
    const std::size_t n = folded_.size();
    if (n == 0) return true;
    if (hay.size() < n) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
    const auto* needle = reinterpret_cast<const unsigned char*>(folded_.data());
    const std::size_t size = hay.size();
    const unsigned char first = needle[0];
    const std::array<unsigned char, 256>& table = lookalike::kSearched;
    // Cells are short, so a plain loop beats calling the library's search for each.
    for (std::size_t i = 0; i + n <= size; ++i) {
        if (table[h[i]] != first) continue;
        std::size_t j = 1;
        std::size_t k = i + 1;
        while (j < n && k < size) {
            if (lookalike::isBlank(h[k])) {
                ++k;
            } else if (table[h[k]] == needle[j]) {
                ++j;
                ++k;
            } else {
                break;
            }
        }
        if (j == n) return true;
    }
    return false;
}

bool CellNeedle::narrows(const CellNeedle& other) const {
    if (other.nothing_) return true;
    return !nothing_ && folded_.find(other.folded_) != std::string::npos;
}

GridProxy::GridProxy(GridModel& model, QObject* parent)
    : QAbstractProxyModel(parent), grid_(model.grid()), model_(model) {
    setSourceModel(&model);
    connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                sourceRowsAboutToBeInserted(first, last);
            });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsInserted(first, last); });
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                sourceRowsAboutToBeRemoved(first, last);
            });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsRemoved(first, last); });
    connect(&model, &QAbstractItemModel::dataChanged, this, &GridProxy::sourceDataChanged);
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        holdsValid_ = false;
        beginResetModel();
    });
    // A new grid is shown filtered and sorted as the user last asked.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        takeRows();
        endResetModel();
    });
}

QModelIndex GridProxy::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridProxy::parent(const QModelIndex& /*child*/) const { return {}; }

int GridProxy::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The model's count: while a load goes on it shows fewer rows than the grid holds.
    return gridOrder_ ? model_.shownRows() : static_cast<int>(rows_.size());
}

int GridProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount();
}

QModelIndex GridProxy::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid()) return {};
    const int row = gridRow(proxyIndex.row());
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

QModelIndex GridProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid()) return {};
    const int row = viewRow(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

void GridProxy::setFilter(const CellNeedle& needle, int column) {
    const bool narrowing = holdsValid_ && !needle_.isEmpty() && column == column_ &&
                           needle.narrows(needle_) &&
                           holds_.size() == static_cast<std::size_t>(grid_.RowCount());
    needle_ = needle;
    column_ = column;
    holdsValid_ = false;
    if (!needle_.isEmpty()) {
        const int rows = grid_.RowCount();
        holds_.resize(static_cast<std::size_t>(rows));
        CellNeedle::fold(0);  // the letter table made before the threads read it
        inParts(rows, [this, narrowing](int begin, int end) {
            for (int row = begin; row < end; ++row) {
                char& holds = holds_[static_cast<std::size_t>(row)];
                // A row that held nothing holds no longer text, and an empty row stays empty.
                if (!narrowing || holds == kHeld) holds = judge(row);
            }
        });
        holdsValid_ = true;
    }
    relayout();
}

char GridProxy::judge(int row) const {
    if (column_ >= 0) {
        if (rowHolds(row, needle_, column_)) return kHeld;
        return isEmptyRow(row) ? kEmptyRow : kNeither;
    }
    // One look at each cell says both whether the row holds the text and whether it is empty.
    bool empty = true;
    for (int col = 0; col < grid_.ColCount(); ++col) {
        const std::string_view text = grid_.CellView(col, row);
        if (text.empty()) continue;
        if (needle_.foundIn(text)) return kHeld;
        empty = false;
    }
    return empty ? kEmptyRow : kNeither;
}

bool GridProxy::isEmptyRow(int row) const {
    for (int col = 0; col < grid_.ColCount(); ++col) {
        if (!grid_.CellView(col, row).empty()) return false;
    }
    return true;
}

bool GridProxy::rowHolds(int row, const CellNeedle& needle, int column) const {
    if (column >= 0) return column < grid_.ColCount() && needle.foundIn(grid_.CellView(column, row));
    for (int col = 0; col < grid_.ColCount(); ++col) {
        if (needle.foundIn(grid_.CellView(col, row))) return true;
    }
    return false;
}

bool GridProxy::passes(int row) const {
    if (needle_.isEmpty()) return true;
    if (holdsValid_ && static_cast<std::size_t>(row) < holds_.size()) {
        return holds_[static_cast<std::size_t>(row)] != kNeither;
    }
    return judge(row) != kNeither;
}

void GridProxy::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column >= 0 && column < grid_.ColCount() ? column : -1;
    sortOrder_ = order;
    relayout();
}

void GridProxy::takeRows() {
    viewRowsValid_ = false;
    gridOrder_ = needle_.isEmpty() && sortColumn_ < 0;
    rows_.clear();
    if (gridOrder_) {
        rows_.shrink_to_fit();
        return;
    }
    const int count = grid_.RowCount();
    rows_.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        if (passes(row)) rows_.push_back(row);
    }
    if (sortColumn_ < 0 || sortColumn_ >= grid_.ColCount()) return;
    // The input row (the grid's last, empty) stays last whichever way the rows are sorted.
    const bool inputRow =
        !rows_.empty() && rows_.back() == count - 1 && isEmptyRow(count - 1);
    if (inputRow) rows_.pop_back();
    // Each row's key once, instead of two in each of the n log n comparisons.
    std::vector<std::string> keys(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        keys[i] = sortKey(grid_.CellView(sortColumn_, rows_[i]));
    }
    std::vector<int> order(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const auto key = [&keys](int i) -> const std::string& {
        return keys[static_cast<std::size_t>(i)];
    };
    if (sortOrder_ == Qt::AscendingOrder) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(b) < key(a); });
    }
    // The rows passed in the grid's order: index i into them is grid order too.
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = rows_[static_cast<std::size_t>(order[i])];
    }
    rows_ = std::move(order);
    if (inputRow) rows_.push_back(count - 1);
}

void GridProxy::relayout() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The current cell and the selection stay on their grid rows, wherever those now show.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> gridRows;
    gridRows.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& cell : before) gridRows.push_back(gridRow(cell.row()));
    takeRows();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = gridRows[static_cast<std::size_t>(i)] < 0
                            ? -1
                            : viewRow(gridRows[static_cast<std::size_t>(i)]);
        after.push_back(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// In the grid's order the view's rows change as the grid's do. Otherwise the rows are placed
// once the grid has them, as the filter can judge only the texts they hold.
void GridProxy::sourceRowsAboutToBeInserted(int first, int last) {
    holdsValid_ = false;
    if (gridOrder_) beginInsertRows({}, first, last);
}

void GridProxy::sourceRowsInserted(int first, int last) {
    holdsValid_ = false;
    if (gridOrder_) {
        endInsertRows();
        return;
    }
    viewRowsValid_ = false;
    const int count = last - first + 1;
    int before = -1;  // the view row of the grid row now after the new ones
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i] >= first) rows_[i] += count;
        if (rows_[i] == last + 1) before = static_cast<int>(i);
    }
    std::vector<int> added;
    for (int row = first; row <= last; ++row) {
        if (passes(row)) added.push_back(row);
    }
    if (added.empty()) return;
    // New rows go just above the row they were inserted before, in sight; in the grid's own
    // order that is where the grid has them too, and rows added at the end come last.
    int at = static_cast<int>(rows_.size());
    if (sortColumn_ < 0) {
        at = static_cast<int>(std::lower_bound(rows_.begin(), rows_.end(), first) - rows_.begin());
    } else if (before >= 0) {
        at = before;
    }
    beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
    rows_.insert(rows_.begin() + at, added.begin(), added.end());
    viewRowsValid_ = false;
    endInsertRows();
}

void GridProxy::sourceRowsAboutToBeRemoved(int first, int last) {
    holdsValid_ = false;
    if (gridOrder_) beginRemoveRows({}, first, last);
}

void GridProxy::sourceRowsRemoved(int first, int last) {
    holdsValid_ = false;
    if (gridOrder_) {
        endRemoveRows();
        return;
    }
    const int count = last - first + 1;
    for (int& row : rows_) {
        if (row > last) {
            row -= count;
        } else if (row >= first) {
            row = -1;
        }
    }
    viewRowsValid_ = false;
    // The view rows that showed them, each run of them removed in turn from the last.
    int end = static_cast<int>(rows_.size());
    while (end > 0) {
        while (end > 0 && rows_[static_cast<std::size_t>(end - 1)] >= 0) --end;
        int begin = end;
        while (begin > 0 && rows_[static_cast<std::size_t>(begin - 1)] < 0) --begin;
        if (begin == end) break;
        beginRemoveRows({}, begin, end - 1);
        rows_.erase(rows_.begin() + begin, rows_.begin() + end);
        viewRowsValid_ = false;
        endRemoveRows();
        end = begin;
    }
}

void GridProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
    holdsValid_ = false;
    if (gridOrder_) {
        emit dataChanged(index(topLeft.row(), topLeft.column()),
                         index(bottomRight.row(), bottomRight.column()), roles);
        return;
    }
    int top = 0;
    int bottom = rowCount() - 1;
    if (topLeft.row() == bottomRight.row()) {
        top = bottom = viewRow(topLeft.row());
    }
    if (top < 0 || bottom < top) return;
    emit dataChanged(index(top, topLeft.column()), index(bottom, bottomRight.column()), roles);
}

// Without a filter or a sort the rows are the grid's: no mapping to look up, which matters to
// a search that passes a million rows.
int GridProxy::gridRow(int viewRow) const {
    if (viewRow < 0 || viewRow >= rowCount()) return -1;
    return gridOrder_ ? viewRow : rows_[static_cast<std::size_t>(viewRow)];
}

int GridProxy::viewRow(int gridRow) const {
    if (gridRow < 0 || gridRow >= grid_.RowCount()) return -1;
    if (gridOrder_) return gridRow < rowCount() ? gridRow : -1;
    if (!viewRowsValid_) {
        viewRows_.assign(static_cast<std::size_t>(grid_.RowCount()), -1);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const int row = rows_[i];
            if (row >= 0 && row < grid_.RowCount()) {
                viewRows_[static_cast<std::size_t>(row)] = static_cast<int>(i);
            }
        }
        viewRowsValid_ = true;
    }
    return viewRows_[static_cast<std::size_t>(gridRow)];
}
