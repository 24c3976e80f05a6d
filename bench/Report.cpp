/*
 * Prints the collected figures as one aligned table, in a pass per unit, so ratios come before
 * times and each group keeps the order of adding.
 */
#include "Report.h"

#include <cstdio>

namespace {

std::string shown(double value, Report::Unit unit) {
    char text[48];
    if (unit == Report::Unit::Ratio) {
        std::snprintf(text, sizeof text, "%.2fx", value);
    } else if (value >= 100) {
        // 250.4 gives "250 ms" and 12.346 gives "12.35 ms".
        std::snprintf(text, sizeof text, "%.0f ms", value);
    } else {
        std::snprintf(text, sizeof text, "%.2f ms", value);
    }
    return text;
}

}  // namespace

void Report::print(const char* title) const {
    std::printf("\n%s\n", title);
    std::printf("  %-44s %-8s %12s %10s  %-7s %s\n", "figure", "vehicles", "value", "goal", "", "");
    // A unit missing from this list would leave its figures unprinted.
    for (const Unit unit : {Unit::Ratio, Unit::Milliseconds}) {
        for (const Figure& f : figures_) {
            if (f.unit != unit) continue;
            std::string value = "n/a";
            const char* verdict = f.goal ? "n/a" : "";
            if (f.value) {
                value = (f.lowerBound ? "> " : "") + shown(*f.value, f.unit);
                // A bound from below is never met: "> 40.00 ms" against a goal of 50 is MISSED,
                // since the stopped work might have run past it.
                if (f.goal) verdict = !f.lowerBound && *f.value <= *f.goal ? "met" : "MISSED";
            }
            const std::string goal = f.goal ? "<= " + shown(*f.goal, f.unit) : "";
            std::printf("  %-44s %-8s %12s %10s  %-7s %s\n", f.name.c_str(), f.registry.c_str(),
                        value.c_str(), goal.c_str(), verdict, f.note.c_str());
        }
    }
}
