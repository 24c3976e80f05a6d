#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <chrono>
#include <memory>

#include "storage/Progress.h"

// A load or save of the window that may take long, while it lives: once the work has taken
// showAfter, a progress dialog without cancel shows how far it is, keeps the window painted
// and, being modal to it, lets no input reach it; it goes when the work is over. The grid's
// cells are not shown meanwhile (its viewport is hidden, so that no paint, not even one the
// window system asks for, reads a grid half filled); they are whole only then.
class LongWork {
  public:
    static constexpr std::chrono::milliseconds kShowAfter{500};

    LongWork(QWidget& window, QAbstractScrollArea& grid, const QString& what,
             std::chrono::milliseconds showAfter = kShowAfter);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // Whether the dialog has been shown (and the grid's cells hidden).
    bool shown() const { return dialog_ != nullptr; }

  private:
    void progress(std::size_t done, std::size_t total);

    QWidget& window_;
    QPointer<QWidget> cells_;  // the grid's viewport
    QString what_;
    std::chrono::milliseconds showAfter_;
    QElapsedTimer started_;
    QElapsedTimer sinceEvents_;  // since the window last handled its events
    std::unique_ptr<QProgressDialog> dialog_;
    ProgressReporting reporting_;  // last: told nothing before the rest is set up
};
