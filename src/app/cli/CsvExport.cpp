#include "app/cli/CsvExport.h"

#include <QSaveFile>
#include <cstdio>

#include "platform/widgets/TextCodec.h"
#include "storage/Outcome.h"

namespace {

void appendField(QByteArray& csv, const QByteArray& field) {
    if (!field.contains(',') && !field.contains('"') && !field.contains('\r') &&
        !field.contains('\n')) {
        csv += field;
        return;
    }
    QByteArray doubled = field;
    doubled.replace('"', "\"\"");
    csv += '"' + doubled + '"';
}

QString describeError(const std::optional<SystemError>& error) {
    return error ? QString::fromLocal8Bit(error->describe()) : QString();
}

}  // namespace

QByteArray csvOf(const TableChoice& choice, const TStringGrid& grid) {
    QByteArray csv;
    for (int col = 0; col < choice.columns; ++col) {
        if (col > 0) csv += ',';
        appendField(csv, QByteArray(choice.title(col)));
    }
    csv += "\r\n";
    for (int row = 0; row + 1 < grid.RowCount(); ++row) {
        for (int col = 0; col < choice.columns; ++col) {
            if (col > 0) csv += ',';
            appendField(csv, toQString(grid.Cells(col, row)).toUtf8());
        }
        csv += "\r\n";
    }
    return csv;
}

CsvExport exportCsv(const TableChoice& choice, const QString& file) {
    const QString name = QString::fromLatin1(choice.table->file);
    TStringGrid grid(choice.columns, 1);
    const LoadOutcome load = choice.table->loadOutcome(grid);
    CsvExport result;
    if (load.status == LoadOutcome::Status::NotRegularFile ||
        load.status == LoadOutcome::Status::SystemFailure) {
        return {false, QStringLiteral("cannot read %1: %2").arg(name, describeError(load.error))};
    }
    if (load.stop) {
        result.message = QStringLiteral(
                             "%1: reading ended early at line %2 (%3 bytes left "
                             "unread); the records before it are exported")
                             .arg(name)
                             .arg(load.stop->line)
                             .arg(load.stop->bytesLeft);
    }
    const QByteArray csv = csvOf(choice, grid);
    if (file == QStringLiteral("-")) {
        if (std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout) !=
                static_cast<std::size_t>(csv.size()) ||
            std::fflush(stdout) != 0) {
            return {false, QStringLiteral("cannot write the CSV to standard output")};
        }
        return result;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size() || !out.commit()) {
        return {false, QStringLiteral("cannot write '%1': %2").arg(file, out.errorString())};
    }
    return result;
}
