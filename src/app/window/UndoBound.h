#pragma once

#include <QObject>
#include <QUndoStack>
#include <cstddef>
#include <functional>

#include "app/window/parts/UndoCommands.h"

class StatusLine;

// Keeps the undo history within a bound of memory. When its steps hold more, the oldest give
// up what they hold (HeldStep::fallOff), never the newest: a table with unsaved edits among
// them is first kept in its recovery file (through keep), and the status line says what fell
// off. QUndoStack's own limit would drop steps silently, and counts steps, not memory.
//
// Needs the undo stack and the status line, which must outlive it. The form owns it.
class UndoBound : public QObject {
  public:
    // keep writes a table's state to its recovery file; false when that failed.
    UndoBound(QUndoStack& undo, StatusLine& status, std::function<bool(const TableState&)> keep);

    static constexpr std::size_t kDefaultBytes = std::size_t{128} << 20;
    std::size_t bytes() const { return bytes_; }
    void setBytes(std::size_t bytes);

  private:
    void keepWithin();

    QUndoStack& undo_;
    StatusLine& status_;
    std::function<bool(const TableState&)> keep_;
    std::size_t bytes_ = kDefaultBytes;
    bool keeping_ = false;  // a recovery write may turn the event loop
};
