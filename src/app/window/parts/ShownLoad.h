#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <span>

#include "storage/Progress.h"

class QComboBox;
class StatusLine;
class TStringGridView;

// A load of the data grid that shows what it has read while it goes on, for as long as it
// lives. At the storage's progress reports the rows read so far are shown (appended to the
// view, which keeps its place: no reset), the status line tells how far the load is (or,
// while the tables its rows refer to are read, which tables it waits for), and the window
// handles its events: it paints, and its grid scrolls over the rows there are. The first rows
// are shown as soon as they are in; a window never shown yet is shown with them.
//
// Whatever needs the whole table is held off meanwhile: the grid is read-only, and input
// other than moving about the grid, the scroll bars and the table selector is not let through
// (the status line says why). The selector is let through so that another table can be
// chosen: whoever handles that choice asks for stop(), and the load then ends at its next
// report by throwing WorkStopped out of the storage. A close of the window waits for the end
// of the load (closeAsked()), since a close asks about the edits of a whole table.
//
// Needs the window, the data grid, the selector and the status line, which must outlive it;
// the grid must be within an update (TStringGrid::beginUpdate) for as long as this lives.
class ShownLoad : public QObject {
  public:
    struct Parts {
        QWidget& window;
        TStringGridView& grid;
        QComboBox& selector;
        StatusLine& status;
    };
    // what: the table's name as the status line gives it.
    ShownLoad(const Parts& parts, const QString& what);
    ~ShownLoad() override;
    ShownLoad(const ShownLoad&) = delete;
    ShownLoad& operator=(const ShownLoad&) = delete;

    // Ends the load at its next report (from within an event handled during it).
    void stop() { stopAsked_ = true; }
    // Whether the window was asked to close during the load: it is to close once it is over.
    bool closeAsked() const { return closeAsked_; }

    static constexpr std::chrono::milliseconds kEventsEvery{40};

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void progress(std::size_t done, std::size_t total);
    void waiting(std::span<const TableInfo* const> tables, std::size_t done, std::size_t total);
    // Whether input to watched may go on during the load.
    bool letThrough(QObject* watched, QEvent* event) const;
    void tell();

    QWidget& window_;
    TStringGridView& grid_;
    QComboBox& selector_;
    StatusLine& status_;
    QString what_;
    bool wasEditable_;
    bool stopAsked_ = false;
    bool closeAsked_ = false;
    bool heldOff_ = false;  // input was held off: the status line says why
    bool firstShown_ = false;
    QString said_;  // how far the load is, as last said
    QString waitingFor_;  // the tables whose files the load waits for, named; empty: none
    QElapsedTimer sinceEvents_;
    ProgressReporting reporting_;  // last: told nothing before the rest is set up
};
