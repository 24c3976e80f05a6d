#include "app/window/parts/FileWatch.h"

#include <QFileInfo>

#include "storage/AtomicFile.h"
#include "storage/RecordStream.h"

namespace {

// The same file in the same state as far as a stat tells (the hash is not looked at).
bool sameStat(const FileIdentity& a, const FileIdentity& b) {
    if (!a.exists || !b.exists) return a.exists == b.exists;
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs;
}

}  // namespace

FileWatch::FileWatch(QObject& parent, std::function<FileIdentity()> known)
    : QObject(&parent), known_(std::move(known)) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounce);
    connect(&debounce_, &QTimer::timeout, this, &FileWatch::judge);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::noticed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::noticed);
}

void FileWatch::watch(const QString& path) {
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    debounce_.stop();
    path_ = path;
    if (path.isEmpty()) return;
    seen_ = known_();
    watcher_.addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path)) watcher_.addPath(path);
}

void FileWatch::toldNow() {
    if (!path_.isEmpty()) seen_ = identityOf(path_.toStdString());
}

void FileWatch::noticed() {
    // Not restarted by later notices: a file written on and on is still judged in time.
    if (!debounce_.isActive()) debounce_.start();
}

void FileWatch::judge() {
    if (path_.isEmpty()) return;
    const std::string path = path_.toStdString();
    const FileIdentity now = identityOf(path);
    // A file renamed over the watched one, or one made where there was none, is watched anew.
    if (now.exists && !watcher_.files().contains(path_)) watcher_.addPath(path_);
    // Notices of the folder are mostly about other names: nothing new about this one.
    if (sameStat(now, seen_)) return;
    seen_ = now;
    const FileIdentity known = known_();
    if (sameStat(now, known)) return;  // the very file this window read or wrote
    if (!fileChangedSince(known, path)) return;
    emit changed();
}
