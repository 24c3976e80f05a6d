#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <vector>

// What the window remembers between runs, in the user's settings of this program: its
// geometry, the table last shown, each table's column widths and the folders last opened.
// The organisation and application names that locate the settings are given here alone.
class WindowSettings {
  public:
    WindowSettings();
    WindowSettings(const WindowSettings&) = delete;
    WindowSettings& operator=(const WindowSettings&) = delete;

    QByteArray geometry() const;
    void setGeometry(const QByteArray& geometry);

    // The selector item last shown, or fallback when none is remembered or it is out of range.
    int table(int fallback, int tableCount) const;
    void setTable(int table);

    // The column widths last set for table, or none when not remembered for columns columns.
    std::vector<int> widths(int table, int columns) const;
    void setWidths(int table, const std::vector<int>& widths);

    static constexpr int kRecentFolders = 8;
    // Most recent first, at most kRecentFolders, each once.
    QStringList recentFolders() const;
    void addRecentFolder(const QString& folder);

    // Forgets everything remembered.
    void clear();

  private:
    QSettings settings_;
};
