/*
 * Loads one table into a grid that no window shows, builds its whole CSV in memory and only then
 * writes it to a file or standard output. Every reason to refuse the table itself is checked
 * before the output is touched. Failures return written as false with a message; a load that
 * stopped early still exports and carries its warning in the same message field.
 */
#include "app/cli/CsvExport.h"

#include <QCoreApplication>
#include <QFile>

#include "app/cli/LargeFields.h"
#include "app/cli/OutputFile.h"
#include "platform/widgets/TextCodec.h"
#include "storage/Outcome.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(CsvExport)
};

// An empty field adds nothing, leaving two separators side by side. The quotes are doubled in a
// copy before the outer pair goes on, so that pair is not doubled too: a"b,c becomes "a""b,c".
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

// The header comes from choice, not from the grid, whose row 0 is already the first record. With a
// RowCount of 4, rows 0 to 2 are written; with 1, the header alone.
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

// Only the two statuses tested first refuse the table; any other goes on to the export.
CsvExport exportCsv(const TableChoice& choice, const QString& file) {
    const QString name = QString::fromLatin1(choice.table->file);
    TStringGrid grid(choice.columns, 1);
    const LoadOutcome load = choice.table->loadOutcome(grid);
    CsvExport result;
    if (load.status == LoadOutcome::Status::NotRegularFile ||
        load.status == LoadOutcome::Status::SystemFailure) {
        return {false, Text::tr("cannot read %1: %2").arg(name, describeError(load.error))};
    }
    // Not a failure: written stays true and the message is returned with the finished export. A
    // later failure returns its own message instead of this one.
    if (load.stop) {
        result.message = Text::tr(
                             "%1: reading ended early at line %2 (%3 bytes left "
                             "unread); the records before it are exported")
                             .arg(name)
                             .arg(load.stop->line)
                             .arg(load.stop->bytesLeft);
    }
    // Has to come before csvOf, which turns each cell into a QString. Only the first such field is
    // reported, its row counted from 0 and so shown plus 1.
    const std::vector<LargeField> large = largeFields(grid, choice.columns);
    if (!large.empty()) {
        const LargeField& first = large.front();
        return {false, Text::tr("cannot export %1: record %2, field %3 holds %4 bytes, more than "
                                "a text can hold (%5 at most); nothing was written")
                           .arg(name)
                           .arg(first.row + 1)
                           .arg(QString::fromLatin1(
                               choice.table->columns[static_cast<std::size_t>(first.column)].name))
                           .arg(static_cast<qulonglong>(first.bytes))
                           .arg(static_cast<qulonglong>(kLargestShownField))};
    }
    const QByteArray csv = csvOf(choice, grid);
    // A view into csv, which must stay alive and unchanged until the write is over. The explicit
    // size keeps zero bytes inside a field from ending the output.
    const std::string_view bytes(csv.constData(), static_cast<std::size_t>(csv.size()));
    if (file == QStringLiteral("-")) {
        if (const std::optional<SystemError> error = writeStandardOutput(bytes)) {
            return {false, Text::tr("cannot write the CSV to standard output: %1")
                               .arg(QString::fromLocal8Bit(callAndReason(*error)))};
        }
        return result;
    }
    const OutputResult written = writeOutputFile(QFile::encodeName(file).toStdString(), bytes);
    if (!written.ok()) {
        return {false, Text::tr("cannot write '%1': %2")
                           .arg(file, QString::fromLocal8Bit(outputFailure(written)))};
    }
    return result;
}
