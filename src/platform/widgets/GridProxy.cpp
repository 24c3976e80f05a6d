#include "platform/widgets/GridProxy.h"

#include <algorithm>
#include <cstring>

#include "platform/widgets/TextCodec.h"

namespace {

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where a byte sorts: by its lower-case letter, with ё just after е (in Windows-1251 it lies
// far from the other letters).
unsigned rank(unsigned char b) {
    constexpr unsigned char kSmallYo = 0xB8;
    constexpr unsigned char kSmallYe = 0xE5;
    const unsigned char folded = CellNeedle::fold(b);
    return folded == kSmallYo ? (kSmallYe << 1) | 1U : static_cast<unsigned>(folded) << 1;
}

int compareTexts(const std::string& a, const std::string& b) {
    if (allDigits(a) && allDigits(b)) {
        // Leading zeros aside, the longer number is the larger.
        const auto digits = [](const std::string& s) {
            const std::size_t first = s.find_first_not_of('0');
            return first == std::string::npos ? std::string_view()
                                              : std::string_view(s).substr(first);
        };
        const std::string_view x = digits(a);
        const std::string_view y = digits(b);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        return x.compare(y);
    }
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned x = rank(static_cast<unsigned char>(a[i]));
        const unsigned y = rank(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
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
    const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
    const auto* needle = reinterpret_cast<const unsigned char*>(folded_.data());
    const std::array<unsigned char, 256>& table = foldTable();
    const std::size_t last = hay.size() - n;
    for (std::size_t i = 0; i <= last; ++i) {
        if (table[h[i]] != needle[0]) continue;
        std::size_t j = 1;
        while (j < n && table[h[i + j]] == needle[j]) ++j;
        if (j == n) return true;
    }
    return false;
}

GridProxy::GridProxy(GridModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), grid_(model.grid()) {
    // An edited row stays where it is, in sight, until the user sorts or filters again.
    setDynamicSortFilter(false);
    setSourceModel(&model);
}

void GridProxy::setFilter(const CellNeedle& needle, int column) {
    needle_ = needle;
    column_ = column;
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
    return needle_.isEmpty() || rowHolds(sourceRow, needle_, column_) || isEmptyRow(sourceRow);
}

bool GridProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return compareTexts(grid_.Cells(left.column(), left.row()).str(),
                        grid_.Cells(right.column(), right.row()).str()) < 0;
}

int GridProxy::gridRow(int viewRow) const { return mapToSource(index(viewRow, 0)).row(); }

int GridProxy::viewRow(int gridRow) const {
    return mapFromSource(sourceModel()->index(gridRow, 0)).row();
}
