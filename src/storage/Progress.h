#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <span>

struct TableInfo;

// How far the long loops of loads and saves are, for a caller that shows it (the window's
// progress dialog). Plain values, no user interface here.
//
// While a ProgressReporting lives, the loads, saves and key readings of its thread call its
// callback with done of total: the bytes of a file read so far, or the rows of a grid written.
// It is called every kProgressStep records or rows, and once as each file ends, so it may do
// slow things (paint a window) without slowing the work much. Each file starts from 0 again.
// Reportings nest: the innermost one is told.

// Thrown by a callback to stop the work it is told of where it stands: a load so stopped
// leaves its grid partly filled, for the caller to throw away. Nothing is written by a work
// stopped so, and no outcome is given.
class WorkStopped : public std::exception {
  public:
    const char* what() const noexcept override { return "the work was stopped"; }
};

using ProgressCallback = std::function<void(std::size_t done, std::size_t total)>;
// Told, in place of a progress report, while a load waits for the files of the tables its
// rows refer to (their key indexes being read) before it reads on in its own file.
using WaitingCallback = std::function<void(std::span<const TableInfo* const> tables,
                                           std::size_t done, std::size_t total)>;

inline constexpr std::size_t kProgressStep = 4096;

class ProgressReporting {
  public:
    // waiting: told what a load waits for (reportWaiting); without it, such a report comes as
    // progress.
    explicit ProgressReporting(ProgressCallback callback, WaitingCallback waiting = {});
    ~ProgressReporting();
    ProgressReporting(const ProgressReporting&) = delete;
    ProgressReporting& operator=(const ProgressReporting&) = delete;

  private:
    ProgressCallback callback_;
    WaitingCallback waiting_;
    ProgressReporting* outer_;
    friend void reportProgress(std::size_t done, std::size_t total);
    friend void reportWaiting(std::span<const TableInfo* const> tables, std::size_t done,
                              std::size_t total);
};

// Tells the innermost reporting of this thread, if there is one.
void reportProgress(std::size_t done, std::size_t total);
// The same while a load, done of total in its own file, waits for the files of tables.
void reportWaiting(std::span<const TableInfo* const> tables, std::size_t done, std::size_t total);
