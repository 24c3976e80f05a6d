/*
 * Checks the registry's tables and reports the findings as lines of text or as JSON.
 * checkRegistryReport runs checkRegistry over the descriptors in selector order, then loads each
 * table again to find fields too large to show. Choice, check and large fields of a table share
 * the index k, and Checked bundles the three for describeText or describeJson. Both take the
 * reason for a left-out record from Checked, so the two forms agree with each other.
 */
#include "app/cli/CheckReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/TableChoices.h"
#include "app/cli/LargeFields.h"
#include "app/cli/TableNames.h"
#include "app/rows/RowJudging.h"
#include "platform/SysUtils.h"
#include "platform/widgets/TextCodec.h"
#include "tables/RegistryCheck.h"

namespace {

// Gives tr() the context "CheckReport". Only the text form's sentences go through it; the JSON
// names below are fixed words that stay the same in every language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(CheckReport)
};

QString fromBytes(const std::string& text) { return QString::fromLocal8Bit(text); }

// Both kinds of failure leave the switch and share the last return. Without a default label, the
// compiler can warn when a new status has no case here; the two name functions below are built the
// same way.
const char* statusName(LoadOutcome::Status status) {
    switch (status) {
        case LoadOutcome::Status::Read:
            return "read";
        case LoadOutcome::Status::Missing:
            return "missing";
        case LoadOutcome::Status::NotRegularFile:
            return "not-regular-file";
        case LoadOutcome::Status::SystemFailure:
        case LoadOutcome::Status::ServerFailure:
            break;
    }
    return "unreadable";
}

const char* faultName(Fault fault) {
    switch (fault) {
        case Fault::None:
            break;
        case Fault::Empty:
            return "empty";
        case Fault::BreakWord:
            return "break-word";
        case Fault::ZeroNumber:
            return "zero-number";
        case Fault::Unresolved:
            return "unresolved";
    }
    return "none";
}

const char* writeProblemName(WriteProblem::Kind kind) {
    switch (kind) {
        case WriteProblem::Kind::NotRegularFile:
            return "not-regular-file";
        case WriteProblem::Kind::NoWriteBits:
            return "no-write-bits";
        case WriteProblem::Kind::FileNotWritable:
            return "file-not-writable";
        case WriteProblem::Kind::FolderNotWritable:
            break;
    }
    return "folder-not-writable";
}

// Only the two kinds that end in "cannot be written" quote the system's error; the JSON form gives
// the error's description for each kind.
QString writeProblemText(const WriteProblem& problem) {
    switch (problem.kind) {
        case WriteProblem::Kind::NotRegularFile:
            return Text::tr("not a regular file: a save is refused");
        case WriteProblem::Kind::NoWriteBits:
            return Text::tr("the file has no write permission: a save is refused");
        case WriteProblem::Kind::FileNotWritable:
            return Text::tr("the file cannot be written (%1): a save is refused")
                .arg(fromBytes(problem.error.describe()));
        case WriteProblem::Kind::FolderNotWritable:
            break;
    }
    return Text::tr("its folder cannot be written (%1): a save is refused")
        .arg(fromBytes(problem.error.describe()));
}

// One checked table with what the report says of it.
struct Checked {
    // These are references, so a Checked must not outlive what it was made from.
    // checkRegistryReport makes one as a temporary for a single describe call.
    const TableChoice& choice;
    const TableCheck& check;
    const std::vector<LargeField>& large;  // the fields the window cannot show

    QString columnName(int col) const {
        return QString::fromLatin1(check.table->columns[static_cast<std::size_t>(col)].name);
    }
    const TableCheck::Dangling* danglingAt(int record, int col) const {
        // In record order, and by column within a record.
        const auto found =
            std::lower_bound(check.dangling.begin(), check.dangling.end(), std::pair(record, col),
                             [](const TableCheck::Dangling& dangling, std::pair<int, int> wanted) {
                                 return std::pair(dangling.record, dangling.column) < wanted;
                             });
        // lower_bound gives the first entry not below the wanted pair, which may be a different
        // one. With entries (4, 1), (4, 3) and (6, 0), a search for (4, 2) stops at (4, 3), and
        // the column test turns that into nullptr.
        if (found == check.dangling.end() || found->record != record || found->column != col) {
            return nullptr;
        }
        return &*found;
    }
    // The window's reason. The load shows a reference that names nothing by the key the file
    // holds, so such a field is blank exactly when that key is.
    QString reason(const TableCheck::LeftOut& row) const {
        bool blank = Trim(row.field).IsEmpty();
        if (row.fault.fault == Fault::Unresolved) {
            // If the list has no entry for the field, the answer taken from row.field above
            // stands.
            if (const TableCheck::Dangling* dangling = danglingAt(row.record, row.fault.column)) {
                blank = Trim(dangling->key).IsEmpty();
            }
        }
        // No note is passed, so the report does not mention a key that the text resembles, as the
        // window does.
        return leftOutReason(choice, row.fault, blank);
    }
    // The report's table name is derived from a TableChoice, while the column knows only a
    // descriptor. The choice is found by comparing descriptor addresses, and the name is empty if
    // none matches.
    QString referencedName(int col) const {
        const TableInfo* referenced = check.table->referencedBy(col);
        for (int k = 0; k < kTableCount; ++k) {
            if (tableChoice(k).table == referenced) return tableNameOf(tableChoice(k));
        }
        return {};
    }
};

// The fields of choice's table too large to show, from a load of its own: the check keeps no
// grid, and such a field is rare enough for a second reading not to matter.
std::vector<LargeField> largeFieldsOf(const TableChoice& choice) {
    TStringGrid grid(choice.columns, 1);
    const LoadOutcome load = choice.table->loadOutcome(grid);
    // A table that is missing or unreadable has no fields to measure; its state is already
    // reported from the check's own load.
    if (load.status != LoadOutcome::Status::Read) return {};
    return largeFields(grid, choice.columns);
}

// The quotes make an empty key or spaces at its ends visible. Quotes within the key are not
// escaped.
QString quoted(const AnsiString& text) { return u'"' + toQString(text) + u'"'; }

// Appends one line on the table's state, then its findings, indented by two spaces so that they
// read as belonging to the file named above. Records count from 0 in the check and from 1 in the
// report: record 4 is printed as record 5.
void describeText(const Checked& table, QStringList& lines) {
    const TableCheck& check = table.check;
    const QString file = QString::fromLatin1(check.table->file);
    switch (check.load.status) {
        case LoadOutcome::Status::Read:
            lines << Text::tr("%1: %2 records read").arg(file).arg(check.load.records);
            break;
        case LoadOutcome::Status::Missing:
            lines << Text::tr("%1: missing, an empty table").arg(file);
            break;
        case LoadOutcome::Status::ServerFailure:
            lines << Text::tr("%1: cannot be read (%2)")
                         .arg(file, fromBytes(check.load.serverMessage));
            break;
        case LoadOutcome::Status::NotRegularFile:
        case LoadOutcome::Status::SystemFailure:
            // error is optional; without one the parentheses stay empty.
            lines << Text::tr("%1: cannot be read (%2)")
                         .arg(file, check.load.error ? fromBytes(check.load.error->describe())
                                                     : QString());
            break;
    }
    // An early stop is tested apart from the status, so it can follow any of the lines above and
    // the records counted there are then only those before the stop.
    if (const std::optional<ReadingStop>& stop = check.load.stop) {
        lines << Text::tr("  reading ended early at line %1: %2 bytes left unread")
                     .arg(stop->line)
                     .arg(stop->bytesLeft);
    }
    for (const TableCheck::LeftOut& row : check.leftOut) {
        lines << Text::tr("  record %1 is left out by a save: %2")
                     .arg(row.record + 1)
                     .arg(table.reason(row));
    }
    for (const TableCheck::Duplicate& duplicate : check.duplicates) {
        // %1 occurs twice and the first arg() fills both. With record = 6 and first = 2, the line
        // says that record 7 cannot be referred to because record 3 has the same key.
        lines << Text::tr(
                     "  record %1: key %2 is also the key of record %3, so nothing "
                     "can refer to record %1")
                     .arg(duplicate.record + 1)
                     .arg(quoted(duplicate.key))
                     .arg(duplicate.first + 1);
    }
    for (const TableCheck::Dangling& dangling : check.dangling) {
        // A line number of 0 or less is not shown; the JSON form passes the number on as it is.
        const QString where =
            dangling.line > 0 ? Text::tr(" (line %1)").arg(dangling.line) : QString();
        // The last four texts go in with one arg() call, so a key containing a percent sign and a
        // digit is not taken for a place to fill. The column must be a reference column, since
        // referencedBy's result is used without a test.
        lines << Text::tr("  record %1%2: %3 %4 names no record of %5")
                     .arg(dangling.record + 1)
                     .arg(where, table.columnName(dangling.column), quoted(dangling.key),
                          QString::fromLatin1(check.table->referencedBy(dangling.column)->file));
    }
    // This holds the name of the file that could not be read, and is empty when there is none.
    if (!check.unreadableReference.empty()) {
        lines << Text::tr("  a save is refused: %1 cannot be read")
                     .arg(QString::fromLatin1(check.unreadableReference));
    }
    for (const LargeField& field : table.large) {
        lines << Text::tr(
                     "  record %1: field %2 holds %3 bytes, more than a text can hold (%4 at "
                     "most): the window shows it empty and --export-csv refuses the table")
                     .arg(field.row + 1)
                     .arg(table.columnName(field.column))
                     .arg(static_cast<qulonglong>(field.bytes))
                     .arg(static_cast<qulonglong>(kLargestShownField));
    }
    if (check.writeProblem) lines << QStringLiteral("  ") + writeProblemText(*check.writeProblem);
}

// Makes an absent text null in the JSON, so that a reader need not treat an empty string as a
// special value.
QJsonValue orNull(const QString& text) { return text.isEmpty() ? QJsonValue() : text; }

QJsonObject describeJson(const Checked& table) {
    const TableCheck& check = table.check;
    QJsonArray leftOut;
    // A fault that names no column gets an empty column text. "fault" is the fixed word for
    // programs to test, while "reason" is the window's sentence in Russian.
    for (const TableCheck::LeftOut& row : check.leftOut) {
        leftOut.append(QJsonObject{
            {"record", row.record + 1},
            {"column", row.fault.column >= 0 ? table.columnName(row.fault.column) : QString()},
            {"fault", faultName(row.fault.fault)},
            {"reason", table.reason(row)}});
    }
    QJsonArray duplicates;
    for (const TableCheck::Duplicate& duplicate : check.duplicates) {
        duplicates.append(QJsonObject{{"record", duplicate.record + 1},
                                      {"firstRecord", duplicate.first + 1},
                                      {"key", toQString(duplicate.key)}});
    }
    QJsonArray dangling;
    for (const TableCheck::Dangling& reference : check.dangling) {
        // Unlike the text form, which names the referenced table's file, "table" here is the
        // table's report name.
        dangling.append(QJsonObject{{"record", reference.record + 1},
                                    {"line", reference.line},
                                    {"column", table.columnName(reference.column)},
                                    {"table", table.referencedName(reference.column)},
                                    {"key", toQString(reference.key)}});
    }
    QJsonArray large;
    for (const LargeField& field : table.large) {
        // QJsonValue has a constructor for qint64 but none for unsigned sizes, hence the cast here
        // and for the byte counts below.
        large.append(QJsonObject{{"record", field.row + 1},
                                 {"column", table.columnName(field.column)},
                                 {"bytes", static_cast<qint64>(field.bytes)}});
    }
    // A default QJsonValue is null, so "stop" is written as null when the file was read to its
    // end; writeProblem below works the same way.
    QJsonValue stop;
    if (check.load.stop) {
        stop = QJsonObject{{"line", check.load.stop->line},
                           {"offset", static_cast<qint64>(check.load.stop->offset)},
                           {"bytesLeft", static_cast<qint64>(check.load.stop->bytesLeft)}};
    }
    QJsonValue writeProblem;
    if (check.writeProblem) {
        writeProblem = QJsonObject{{"kind", writeProblemName(check.writeProblem->kind)},
                                   {"error", fromBytes(check.writeProblem->error.describe())}};
    }
    // Every name is present whatever the table's state: what does not apply is null or an empty
    // list, so a reader can rely on the same shape for each table.
    return QJsonObject{
        {"name", tableNameOf(table.choice)},
        {"file", QString::fromLatin1(check.table->file)},
        {"status", statusName(check.load.status)},
        {"error",
         check.load.error ? QJsonValue(fromBytes(check.load.error->describe())) : QJsonValue()},
        {"records", check.load.records},
        {"stop", stop},
        {"leftOut", leftOut},
        {"duplicateKeys", duplicates},
        {"danglingReferences", dangling},
        {"tooLargeFields", large},
        {"unreadableReference", orNull(QString::fromLatin1(check.unreadableReference))},
        {"writeProblem", writeProblem},
        {"keepsEveryRecord", check.keepsEveryRecord()},
    };
}

}  // namespace

// registry is only the name shown in the report. It is not handed to the check or to the loads, so
// the folder must already be the working directory when this is called.
CheckReport checkRegistryReport(bool json, const QString& registry) {
    std::array<const TableInfo*, kTableCount> tables{};
    for (int k = 0; k < kTableCount; ++k) {
        tables[static_cast<std::size_t>(k)] = tableChoice(k).table;
    }
    // The checks are used below by the same index as the tables passed in, so both must keep the
    // selector's order.
    const std::vector<TableCheck> checks = checkRegistry(tables);
    std::vector<std::vector<LargeField>> large;
    // This is complete before any Checked is made; adding to the vector later could move the lists
    // that a Checked refers to.
    for (int k = 0; k < kTableCount; ++k) large.push_back(largeFieldsOf(tableChoice(k)));
    bool keepsEveryRecord = true;
    QStringList losing;
    for (const TableCheck& check : checks) {
        if (!check.keepsEveryRecord()) {
            keepsEveryRecord = false;
            // The names are gathered for the closing line of the text form; the JSON form has
            // keepsEveryRecord in each table instead.
            losing << QString::fromLatin1(check.table->file);
        }
    }
    const QString folder = registry.isEmpty() ? QDir::currentPath() : registry;
    CheckReport report;
    report.keepsEveryRecord = keepsEveryRecord;
    if (json) {
        QJsonArray described;
        for (int k = 0; k < kTableCount; ++k) {
            described.append(describeJson({tableChoice(k), checks[static_cast<std::size_t>(k)],
                                           large[static_cast<std::size_t>(k)]}));
        }
        report.text = QJsonDocument(QJsonObject{{"folder", folder},
                                                {"keepsEveryRecord", keepsEveryRecord},
                                                {"tables", described}})
                          .toJson(QJsonDocument::Indented);
        // toJson already gives UTF-8 bytes, and the indented form ends with a line break, so
        // nothing is added.
        return report;
    }
    QStringList lines{Text::tr("Registry in %1").arg(folder)};
    for (int k = 0; k < kTableCount; ++k) {
        describeText({tableChoice(k), checks[static_cast<std::size_t>(k)],
                      large[static_cast<std::size_t>(k)]},
                     lines);
    }
    // The closing line sums up all tables. For instance, if two of the checks lose records, it
    // lists those two files, separated by commas, in the order of the checks.
    lines << (keepsEveryRecord ? Text::tr("Saving every table would keep every record.")
                               : Text::tr("Saving would not keep every record of: %1.")
                                     .arg(losing.join(QStringLiteral(", "))));
    // join puts line breaks only between the lines, so the last one is added here.
    report.text = (lines.join(u'\n') + u'\n').toUtf8();
    return report;
}
