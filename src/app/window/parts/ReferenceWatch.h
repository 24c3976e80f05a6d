#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/widgets/GridModel.h"
#include "storage/Outcome.h"

// Judges the rows of the shown table again when the window becomes active after a file that
// the table refers to has changed on disk meanwhile (another program, or another window of
// this one, saved it): the marks then follow the files without waiting for an edit. Each
// check is one stat per referenced file.
class ReferenceWatch : public QObject {
  public:
    // Watches window's activation for the rows of model; shownTable gives the selector item
    // shown. Owned by window.
    ReferenceWatch(QObject& window, GridModel& model, std::function<int()> shownTable);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Whether a referenced file of the shown table differs from when it was last looked at.
    bool referencedFileChanged();

    GridModel& model_;
    std::function<int()> shownTable_;
    std::unordered_map<std::string, FileIdentity> seen_;  // by file name
};
