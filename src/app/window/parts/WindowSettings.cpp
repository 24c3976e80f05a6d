/*
 * Stores the window's state under string keys in one QSettings and checks what it reads back,
 * because stored values may be absent or belong to another set of tables or columns. A value that
 * does not fit gives the fallback or an empty result. Each getter and its setter must use the same
 * key.
 */
#include "app/window/parts/WindowSettings.h"

namespace {
constexpr const char* kOrganization = "vehicle-registry";
constexpr const char* kApplication = "vehicle-registry";
}  // namespace

WindowSettings::WindowSettings() : settings_(kOrganization, kApplication) {}

QByteArray WindowSettings::geometry() const {
    return settings_.value("window/geometry").toByteArray();
}

void WindowSettings::setGeometry(const QByteArray& geometry) {
    settings_.setValue("window/geometry", geometry);
}

int WindowSettings::table(int fallback, int tableCount) const {
    bool ok = false;
    const int table = settings_.value("window/table").toInt(&ok);
    // ok is false for a missing key too, so that case takes the fallback as well.
    return ok && table >= 0 && table < tableCount ? table : fallback;
}

void WindowSettings::setTable(int table) { settings_.setValue("window/table", table); }

std::vector<int> WindowSettings::widths(int table, int columns) const {
    const QVariantList stored = settings_.value(QString("columns/%1").arg(table)).toList();
    if (stored.size() != columns) return {};
    std::vector<int> widths;
    for (const QVariant& value : stored) {
        bool ok = false;
        const int width = value.toInt(&ok);
        // One bad width discards the whole list, so a caller gets either columns widths or none.
        if (!ok || width <= 0) return {};
        widths.push_back(width);
    }
    return widths;
}

void WindowSettings::setWidths(int table, const std::vector<int>& widths) {
    QVariantList stored;
    for (const int width : widths) stored.push_back(width);
    settings_.setValue(QString("columns/%1").arg(table), stored);
}

QStringList WindowSettings::recentFolders() const {
    return settings_.value("recentFolders").toStringList().mid(0, kRecentFolders);
}

void WindowSettings::addRecentFolder(const QString& folder) {
    QStringList folders = recentFolders();
    // Removed before it is put in front, so a known folder moves up instead of appearing twice: a,
    // b, c with c added becomes c, a, b.
    folders.removeAll(folder);
    folders.prepend(folder);
    settings_.setValue("recentFolders", folders.mid(0, kRecentFolders));
}

void WindowSettings::clear() { settings_.clear(); }
