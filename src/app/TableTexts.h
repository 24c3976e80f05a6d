#pragma once

// The texts of a table choice in the window's language: the selector's item, the record as
// «Создать …» names it, the column titles and what a reference naming nothing means, looked up
// in the translations of TableChoices.cpp ("Tables") and the tables' descriptors ("Columns").

#include <QString>

#include "app/TableChoices.h"

QString itemText(const TableChoice& choice);
QString recordText(const TableChoice& choice);
QString titleText(const TableChoice& choice, int col);
QString missingText(const TableChoice::Reference& reference);
