#pragma once

#include <filesystem>
#include <string>

#include "Report.h"

// The window's figures on one registry of made-up files, taken as a user meets them: the main
// form as the program creates it, on Qt's platform of the process (offscreen without a
// display). Every time is the median of a few runs; a figure whose work did not end within
// its time limit is given as a bound from below.

// Opening, table switch, an edit (judging and repaint), scrolling into rows not yet judged,
// Ctrl+S and the judging after it, measured in this process on the registry in dir, which
// becomes the working directory meanwhile. Needs a QApplication.
void addWindowTimes(Report& report, const std::filesystem::path& dir, const std::string& label);

// The key list of a reference cell (open, and the filter per keystroke) and the window's peak
// memory, each measured in a process of its own (this program run again as `self` with the
// options that childMain takes), so that one slow list cannot stall the run and the peak is
// the window's alone. The key list is stopped when its work (the load before it not counted)
// takes longer than limitSeconds. sixFilesBytes: what the peak is set against.
void addChildFigures(Report& report, const std::string& self, const std::filesystem::path& dir,
                     const std::string& label, double sixFilesBytes, double limitSeconds);

// The work of a child process, if argv asks for it: returns its exit status, or -1 when argv
// is no child's. Needs a QApplication.
int childMain(int argc, char** argv);
