#pragma once

#include <optional>
#include <string>
#include <vector>

// The figures a benchmark program prints at its end: each with its goal and whether it was
// met, ratios first, then times and the rest. A figure that cannot be measured (the program
// has no such feature yet) is given without a value and printed as "n/a".
class Report {
  public:
    enum class Unit { Ratio, Milliseconds };

    struct Figure {
        std::string name;             // what was measured
        std::string registry;         // on which registry ("100k", "1M")
        std::optional<double> value;  // none: n/a
        bool lowerBound = false;      // the work was stopped: the value is a bound from below
        std::optional<double> goal;   // met when value <= goal; none: a figure to read only
        Unit unit = Unit::Ratio;
        std::string note;  // how it was taken, or why it is n/a
    };

    void add(Figure figure) { figures_.push_back(std::move(figure)); }

    // Prints the table to standard output under title.
    void print(const char* title) const;

  private:
    std::vector<Figure> figures_;
};
