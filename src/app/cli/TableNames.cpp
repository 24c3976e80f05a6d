/*
 * Derives the tables' names from their files and finds a table by comparing with those same
 * derived names, so both directions agree.
 */
#include "app/cli/TableNames.h"

namespace {
const QString kVehiclesAlias = QStringLiteral("vehicles");
}  // namespace

QString tableNameOf(const TableChoice& choice) {
    QString name = QString::fromLatin1(choice.table->file);
    // fuels.txt loses 4 characters and becomes fuels; without the ending nothing is cut.
    name.chop(name.endsWith(QStringLiteral(".txt")) ? 4 : 0);
    return name;
}

std::optional<int> tableNamed(const QString& name) {
    for (int k = 0; k < kTableCount; ++k) {
        if (name == tableNameOf(tableChoice(k))) return k;
    }
    if (name == kVehiclesAlias) return kVehiclesItem;
    return std::nullopt;
}

QStringList tableNames() {
    QStringList names;
    for (int k = 0; k < kTableCount; ++k) names.push_back(tableNameOf(tableChoice(k)));
    names.push_back(kVehiclesAlias);
    return names;
}
