#pragma once

#include <filesystem>
#include <string>

#include "Report.h"

// The window's figures on one registry of made-up files, taken as a user meets them: the main
// form as the program creates it, on Qt's platform of the process (offscreen without a
// display). Every time is the median of a few runs; a figure whose work did not end within
// its time limit is given as a bound from below.

// The goals of the figures whose work grows with the table, for one size of registry; a
// figure whose cost is per shown row has one goal at every size. Times in milliseconds,
// memory as the process's peak resident set over the six files' bytes.
struct WindowGoals {
    double firstPaintMs = 1500;  // the form painted, once the table is read
    double firstScreenMs = 200;  // the first rows painted while the rest is read
    double wholeTableMs = 600;
    double switchMs = 1500;
    double saveMs = 500;
    double peakRatio = 2.5;          // after opening
    double peakAfterSwitches = 1.5;  // after opening and 20 table switches
};

// A made-up registry the window is measured on, and what is asked of it there.
struct WindowRegistry {
    std::string label;  // "100k", "1M", "10M"
    int vehicles;       // and as many inspections and owners
    int models;
    // The key list takes time quadratic in its keys: it is let run this long, then stopped.
    double keyListSeconds;
    WindowGoals goals;
};

// Opening, table switch, an edit (judging and repaint), scrolling into rows not yet judged,
// Ctrl+S and the judging after it, measured in this process on the registry in dir, which
// becomes the working directory meanwhile. Needs a QApplication. Forgets the kept key
// indexes at its end, so that this process holds little while the children run.
void addWindowTimes(Report& report, const std::filesystem::path& dir,
                    const WindowRegistry& registry);

// The key list of a reference cell (open, and the filter per keystroke) and the window's peak
// memory, each measured in a process of its own (this program run again as `self` with the
// options that childMain takes), so that one slow list cannot stall the run and the peak is
// the window's alone. The key list is stopped when its work (the load before it not counted)
// takes longer than the registry's keyListSeconds. sixFilesBytes: what the peak is set
// against.
void addChildFigures(Report& report, const std::string& self, const std::filesystem::path& dir,
                     const WindowRegistry& registry, double sixFilesBytes);

// The work of a child process, if argv asks for it: returns its exit status, or -1 when argv
// is no child's. Needs a QApplication.
int childMain(int argc, char** argv);
