#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

#include "storage/Outcome.h"

// Tells when the file at one path comes to hold other bytes than the ones this window knows
// it by (what it loaded or last saved), whoever wrote it. The file and its folder are both
// watched: a save replaces a file by renaming another over it, which ends the watch of the
// file itself, so the folder's notice brings the file back under watch. A burst of notices
// (a save touches the folder several times) is judged once, kDebounce after the first.
// Judging costs one stat; the bytes are read and hashed only when the stat differs from the
// known file's, so the window's own saves, which it knows by their stat, cost no reading.
class FileWatch : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kDebounce{150};

    // known gives the identity the file is expected to have, when a notice is judged.
    FileWatch(QObject& parent, std::function<FileIdentity()> known);

    // Watches the file at path (absolute) from now on; empty: nothing.
    void watch(const QString& path);
    const QString& path() const { return path_; }
    // The file as it stands now has been told of another way (a save refused as changed): it
    // is not said again.
    void toldNow();

  signals:
    // The file differs from the known one, in its bytes or in being there at all; said once
    // for each new state of the file on disk.
    void changed();

  private:
    void noticed();
    void judge();

    QFileSystemWatcher watcher_;
    QTimer debounce_;
    std::function<FileIdentity()> known_;
    QString path_;
    FileIdentity seen_;  // the stat of the file as last judged
};
