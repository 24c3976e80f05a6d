/*
 * Composes the place text and the window title, and carries remembered values between the window
 * and WindowSettings. show rebuilds both texts from the current state, so it can be called after
 * any change; only the filter or sort text is kept here. rememberTable has to run while the table
 * being left is still shown, and tableEntered once the new one is, because both work on the grid's
 * current columns.
 */
#include "app/window/Orientation.h"

#include <QCoreApplication>
#include <QDir>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/TableSession.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/WindowSettings.h"
#include "storage/RegistryPlace.h"

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(Orientation)
};
}  // namespace

Orientation::Orientation(QMainWindow& window, TStringGridView& table, const TableSession& session,
                         StatusLine& status)
    : window_(window), table_(table), session_(session), status_(status) {
    QAbstractItemModel* shown = table_.model();
    // The view's model, not the grid's: filtering changes its row count as well.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(shown, signal, this, [this] { show(); });
    }
    connect(shown, &QAbstractItemModel::modelReset, this, [this] { show(); });

    const QByteArray geometry = WindowSettings().geometry();
    if (!geometry.isEmpty()) window_.restoreGeometry(geometry);
}

void Orientation::show() {
    const int k = session_.shown();
    // A registry in a database is named by where it is; a folder by its path.
    const std::string database = registryPlace().describe();
    const QString folder = database.empty()
                               ? QDir::toNativeSeparators(QDir::currentPath())
                               : Text::tr("база данных %1").arg(QString::fromStdString(database));
    QStringList parts;
    if (k >= 0) parts.push_back(itemText(tableChoice(k)));
    const int rows = table_.grid().RowCount();
    const int visible = table_.model()->rowCount();
    // With 12 rows all in view this reads «строк: 12»; with 3 left by a filter, «показано 3 из
    // 12». The count given to tr picks the plural form, while arg fills in the numbers.
    parts.push_back(
        visible == rows
            ? Text::tr("строк: %1", nullptr, rows).arg(rows)
            : Text::tr("показано %1 из %2 строк", nullptr, rows).arg(visible).arg(rows));
    if (!viewState_.isEmpty()) parts.push_back(viewState_);
    const QString separator = QString::fromUtf8("  ·  ");
    status_.setPlace(parts.join(separator) + separator, folder);
    // Qt puts its mark for unsaved changes where [*] stands.
    window_.setWindowTitle(
        Text::tr("Учет транспортных средств и их владельцев — %1[*]").arg(folder));
}

void Orientation::setViewState(const QString& state) {
    viewState_ = state;
    show();
}

int Orientation::lastTable(int fallback) const {
    return WindowSettings().table(fallback, kTableCount);
}

void Orientation::tableEntered(int k) {
    if (k >= 0) {
        // With no widths remembered the loop does nothing and the design's widths stay.
        const std::vector<int> widths = WindowSettings().widths(k, table_.grid().ColCount());
        for (std::size_t col = 0; col < widths.size(); ++col) {
            table_.grid().setColWidths(static_cast<int>(col), widths[col]);
        }
    }
    show();
}

void Orientation::rememberTable() {
    const int k = session_.shown();
    if (k < 0) return;
    std::vector<int> widths;
    for (int col = 0; col < table_.grid().ColCount(); ++col) {
        widths.push_back(table_.grid().ColWidths(col));
    }
    WindowSettings settings;
    settings.setWidths(k, widths);
    settings.setTable(k);
}

void Orientation::rememberWindow() {
    rememberTable();
    WindowSettings().setGeometry(window_.saveGeometry());
}

// The folder is entered first, so a failure leaves the recent list alone. Reading the path back
// stores an absolute one even if folder was relative.
bool Orientation::enterFolder(const QString& folder) {
    if (!QDir::setCurrent(folder)) return false;
    WindowSettings().addRecentFolder(QDir::currentPath());
    return true;
}

QStringList Orientation::recentFolders() const { return WindowSettings().recentFolders(); }
