/*
 * Keeps one small number per row and stores a full RowMark only for rows that have something to
 * show. A number from kFirstKept up is a place in kept_ plus kFirstKept; the smaller ones mean not
 * judged or no mark. Places given up are collected in free_ and used again.
 */
#include "platform/widgets/RowMarks.h"

#include <utility>

void RowMarks::assign(std::size_t count) {
    // Anew, so that a large table's marks go with it.
    std::vector<std::uint32_t>(count, kUnjudged).swap(slots_);
    std::deque<RowMark>().swap(kept_);
    std::vector<std::uint32_t>().swap(free_);
}

// Rows without a mark share one static empty mark. The row must exist, as the index is not
// checked.
const RowMark& RowMarks::of(std::size_t row) const {
    static const RowMark kNone;
    const std::uint32_t slot = slots_[row];
    return slot >= kFirstKept ? kept_[slot - kFirstKept] : kNone;
}

void RowMarks::set(std::size_t row, RowMark mark) {
    // Releasing first lets a row that already had a mark get its own place back from the end of
    // free_.
    release(row);
    if (mark.text.isEmpty() && mark.column < 0 && !mark.warning) {
        slots_[row] = kNoMark;
        return;
    }
    std::uint32_t place;
    if (free_.empty()) {
        place = static_cast<std::uint32_t>(kept_.size());
        kept_.push_back(std::move(mark));
    } else {
        place = free_.back();
        free_.pop_back();
        kept_[place] = std::move(mark);
    }
    slots_[row] = place + kFirstKept;
}

void RowMarks::unjudge(std::size_t row) {
    release(row);
    slots_[row] = kUnjudged;
}

void RowMarks::insert(std::size_t at, std::size_t count) {
    // Only the numbers shift. The marks stay at their places, so later rows keep theirs.
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(at), count, kUnjudged);
}

// last is included. The places are released before the numbers that lead to them disappear.
void RowMarks::erase(std::size_t first, std::size_t last) {
    for (std::size_t row = first; row <= last; ++row) release(row);
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(first),
                 slots_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

// Leaves the row's old number standing, so the caller must overwrite or erase it; a second release
// would put the same place in free_ twice.
void RowMarks::release(std::size_t row) {
    const std::uint32_t slot = slots_[row];
    if (slot < kFirstKept) return;
    kept_[slot - kFirstKept] = RowMark();
    free_.push_back(slot - kFirstKept);
}
