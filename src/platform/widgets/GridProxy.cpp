#include "platform/widgets/GridProxy.h"

#include <algorithm>
#include <cstring>

#include "platform/widgets/TextCodec.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(const std::string& text) {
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
std::string sortKey(const std::string& text) {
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

CellNeedle::CellNeedle(const AnsiString& bytes) : folded_(bytes.str()) {
    for (char& c : folded_) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
    // Which bytes of a text can stand for each needle byte: itself, and its other case.
    const std::array<unsigned char, 256>& table = foldTable();
    exact_ = true;
    for (const char c : folded_) {
        for (int b = 0; b < 256; ++b) {
            if (table[static_cast<std::size_t>(b)] == static_cast<unsigned char>(c) &&
                b != static_cast<unsigned char>(c)) {
                exact_ = false;
            }
        }
    }
    if (!folded_.empty()) {
        const auto first = static_cast<unsigned char>(folded_[0]);
        firstOther_ = first;
        for (int b = 0; b < 256; ++b) {
            if (table[static_cast<std::size_t>(b)] == first && b != first) {
                firstOther_ = static_cast<unsigned char>(b);
            }
        }
    }
}

CellNeedle CellNeedle::nothing() {
    CellNeedle needle;
    needle.nothing_ = true;
    return needle;
}

bool CellNeedle::foundIn(const AnsiString& text) const {
    if (nothing_) return false;
    const std::size_t n = folded_.size();
    if (n == 0) return true;
    const std::string& hay = text.str();
    if (hay.size() < n) return false;
    // Digits and signs have no other case: the library's search (memchr, then memcmp) does.
    if (exact_) return std::string_view(hay).find(folded_) != std::string_view::npos;
    const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
    const auto* needle = reinterpret_cast<const unsigned char*>(folded_.data());
    const std::array<unsigned char, 256>& table = foldTable();
    const std::size_t last = hay.size() - n;
    const unsigned char first = needle[0];
    for (std::size_t i = 0; i <= last; ++i) {
        if (h[i] != first && h[i] != firstOther_) continue;
        std::size_t j = 1;
        while (j < n && table[h[i + j]] == needle[j]) ++j;
        if (j == n) return true;
    }
    return false;
}

bool CellNeedle::narrows(const CellNeedle& other) const {
    if (other.nothing_) return true;
    return !nothing_ && folded_.find(other.folded_) != std::string::npos;
}

GridProxy::GridProxy(GridModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), grid_(model.grid()) {
    // An edited row stays where it is, in sight, until the user sorts or filters again.
    setDynamicSortFilter(false);
    setSourceModel(&model);
    // What the rows held is known no more once the grid changes; rows inserted are filtered
    // as they come, so the knowledge goes before.
    const auto forget = [this] { holdsValid_ = false; };
    connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    connect(&model, &QAbstractItemModel::dataChanged, this, forget);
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
        for (int row = 0; row < rows; ++row) {
            char& holds = holds_[static_cast<std::size_t>(row)];
            holds = (!narrowing || holds) && rowHolds(row, needle_, column_);
        }
        holdsValid_ = true;
    }
    invalidate();
}

bool GridProxy::isEmptyRow(int row) const {
    for (int col = 0; col < grid_.ColCount(); ++col) {
        if (!grid_.Cells(col, row).IsEmpty()) return false;
    }
    return true;
}

bool GridProxy::rowHolds(int row, const CellNeedle& needle, int column) const {
    if (column >= 0) return column < grid_.ColCount() && needle.foundIn(grid_.Cells(column, row));
    for (int col = 0; col < grid_.ColCount(); ++col) {
        if (needle.foundIn(grid_.Cells(col, row))) return true;
    }
    return false;
}

bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const {
    if (needle_.isEmpty()) return true;
    const bool holds = holdsValid_ ? holds_[static_cast<std::size_t>(sourceRow)] != 0
                                   : rowHolds(sourceRow, needle_, column_);
    return holds || isEmptyRow(sourceRow);
}

void GridProxy::sort(int column, Qt::SortOrder order) {
    // Each row's key once, instead of two in each of the n log n comparisons.
    if (column >= 0 && column < grid_.ColCount()) {
        keys_.clear();
        keys_.reserve(static_cast<std::size_t>(grid_.RowCount()));
        for (int row = 0; row < grid_.RowCount(); ++row) {
            keys_.push_back(sortKey(grid_.Cells(column, row).str()));
        }
    }
    QSortFilterProxyModel::sort(column, order);
    keys_.clear();
    keys_.shrink_to_fit();
}

bool GridProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (keys_.size() == static_cast<std::size_t>(grid_.RowCount())) {
        return keys_[static_cast<std::size_t>(left.row())] <
               keys_[static_cast<std::size_t>(right.row())];
    }
    return sortKey(grid_.Cells(left.column(), left.row()).str()) <
           sortKey(grid_.Cells(right.column(), right.row()).str());
}

bool GridProxy::showsGridOrder() const { return !filtering() && sortColumn() < 0; }

// Without a filter or a sort the rows are the grid's: no mapping to look up, which matters to
// a search that passes a million rows.
int GridProxy::gridRow(int viewRow) const {
    if (showsGridOrder()) return viewRow < rowCount() ? viewRow : -1;
    return mapToSource(index(viewRow, 0)).row();
}

int GridProxy::viewRow(int gridRow) const {
    if (showsGridOrder()) return gridRow < rowCount() ? gridRow : -1;
    return mapFromSource(sourceModel()->index(gridRow, 0)).row();
}
