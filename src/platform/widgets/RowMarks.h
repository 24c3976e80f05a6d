#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

// What a row is marked for: why a save would leave it out, or a warning of what it would
// write differently; the cell at column is the one to blame. An empty text: no mark.
struct RowMark {
    QString text;
    int column = -1;
    bool warning = false;
};

// The marks of a grid's rows, each row judged or not: four bytes a row, and the marks that say
// something (few, on a table as saved) apart. Rows are numbered as the grid numbers them and
// move with its inserts and removals.
class RowMarks {
  public:
    // count rows, none judged.
    void assign(std::size_t count);
    std::size_t size() const { return slots_.size(); }
    bool judged(std::size_t row) const { return slots_[row] != kUnjudged; }
    // The mark of a judged row; valid until the marks next change.
    const RowMark& of(std::size_t row) const;
    void set(std::size_t row, RowMark mark);
    // The row is judged no more.
    void unjudge(std::size_t row);
    // count rows, none judged, before row at; the rows from at on move down.
    void insert(std::size_t at, std::size_t count);
    // Rows first..last (inclusive) are gone; the rows after them move up.
    void erase(std::size_t first, std::size_t last);

  private:
    static constexpr std::uint32_t kUnjudged = 0;
    static constexpr std::uint32_t kNoMark = 1;
    static constexpr std::uint32_t kFirstKept = 2;  // slot k holds kept_[k - kFirstKept]
    void release(std::size_t row);

    std::vector<std::uint32_t> slots_;
    std::deque<RowMark> kept_;         // a deque: a new mark leaves the others where they are
    std::vector<std::uint32_t> free_;  // places of kept_ no row holds
};
