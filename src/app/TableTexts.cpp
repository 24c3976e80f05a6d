/*
 * Looks the texts up at each call, so they follow the translators installed at that moment; a text
 * without a translation comes back as written in the source.
 */
#include "app/TableTexts.h"

#include <QCoreApplication>

QString itemText(const TableChoice& choice) {
    return QCoreApplication::translate("Tables", choice.item);
}

QString recordText(const TableChoice& choice) {
    return QCoreApplication::translate("Tables", choice.record);
}

QString titleText(const TableChoice& choice, int col) {
    return QCoreApplication::translate("Columns", choice.title(col));
}

QString missingText(const TableChoice::Reference& reference) {
    return QCoreApplication::translate("Columns", reference.missing);
}
