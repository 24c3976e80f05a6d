#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/TableChoices.h"

// The names the command line and the check's report give the tables: each file's name
// without ".txt" (categories, fuels, models, inspections, owners, transports), and
// "vehicles" for the vehicles table too.

// The name of a table choice.
QString tableNameOf(const TableChoice& choice);

// The selector item of the table so named, or nullopt.
std::optional<int> tableNamed(const QString& name);

// Every name tableNamed accepts, in the selector's order.
QStringList tableNames();
