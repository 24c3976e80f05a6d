#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/widgets/GridView.h"

// Tells whether a grid differs from what it held when it was last marked clean (after a load
// or a save). It compares the whole grid once per burst of changes, after the burst, so a
// paste of many cells costs one comparison, and typing a text back as it was counts as no
// change.
class EditTracker : public QObject {
  public:
    // onModified is called with the new state whenever it changes. view must outlive this.
    EditTracker(TStringGridView& view, std::function<void(bool modified)> onModified);

    // The grid as it is now is the unmodified state.
    void markClean();
    bool modified() const { return modified_; }

  private:
    void changed();
    void compare();
    void setModified(bool modified);

    TStringGridView& view_;
    std::function<void(bool)> onModified_;
    std::vector<AnsiString> clean_;
    int cleanCols_ = 0;
    int cleanRows_ = 0;
    bool modified_ = false;
    bool comparePending_ = false;
};
