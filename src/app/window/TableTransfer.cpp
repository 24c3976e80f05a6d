/*
 * Moves the shown table's rows out to a CSV file and brings rows of one back in. Two window
 * actions only pick a path and hand it to the export or the import, which do the work and put the
 * outcome in the status line. An import matches the header's titles to columns, picks the records
 * worth taking, inserts rows for them and then fills those rows through the grid's model. The grid
 * is not given new rows until the file has been read and its header has matched at least one
 * column.
 */
#include "app/window/TableTransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <vector>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/cli/CsvExport.h"
#include "app/window/TableSession.h"
#include "app/window/parts/Command.h"
#include "app/window/parts/CsvReading.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/StatusReport.h"
#include "app/window/parts/WindowOutput.h"
#include "platform/widgets/TextCodec.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(TableTransfer)
};

const QString kCsvFilter = Text::tr("CSV (*.csv);;Все файлы (*)");

// For each field of the file's header, the table's column it is titled as, or -1: titles
// compared without regard to case and blanks around them, each column taken by its first.
// A title is known in Russian, as an export writes it, and in the window's language.
std::vector<int> columnsOf(const QStringList& header, const TableChoice& choice,
                           QStringList& unknown) {
    // Holds one entry per header field, unmatched ones included, so that a record's field i
    // belongs to column columns[i].
    std::vector<int> columns;
    std::vector<bool> taken(static_cast<std::size_t>(choice.columns), false);
    for (const QString& field : header) {
        const QString title = field.trimmed();
        int found = -1;
        for (int col = 0; col < choice.columns; ++col) {
            // A column already taken is passed over, so with a single column titled "A" the header
            // "A;A" gives {0, -1} and the second "A" is reported as unknown.
            if (!taken[static_cast<std::size_t>(col)] &&
                (title.compare(QString::fromUtf8(choice.title(col)), Qt::CaseInsensitive) == 0 ||
                 title.compare(titleText(choice, col), Qt::CaseInsensitive) == 0)) {
                found = col;
                taken[static_cast<std::size_t>(col)] = true;
                break;
            }
        }
        // A field with a blank title is dropped without being reported, as there is no name to
        // show.
        if (found < 0 && !title.isEmpty()) unknown.push_back(title);
        columns.push_back(found);
    }
    return columns;
}

QString quotedList(const QStringList& texts) {
    QStringList quoted;
    for (const QString& text : texts) quoted.push_back(QString::fromUtf8("«%1»").arg(text));
    return quoted.join(QStringLiteral(", "));
}

}  // namespace

TableTransfer::TableTransfer(QWidget& window, TStringGridView& table, const TableSession& session,
                             StatusLine& status)
    : window_(window), table_(table), session_(session), status_(status) {
    // Worked out at each export, so it follows the table shown and the current folder at that
    // moment. Only the last suffix is replaced: a table file "a.b.dat" suggests "a.b.csv".
    const auto suggested = [this] {
        const int k = session_.shown();
        const QString base =
            k < 0 ? QString()
                  : QFileInfo(QString::fromUtf8(tableChoice(k).table->file)).completeBaseName();
        return QDir::current().filePath(base + QStringLiteral(".csv"));
    };
    // The lambda keeps its own copy of suggested, since the local one is gone once the constructor
    // returns.
    actions_.exportCsv = commandOn(
        window, Text::tr("Экспорт в &CSV…"), {}, Qt::WindowShortcut, *this, [this, suggested] {
            if (session_.shown() < 0) return;
            QString path = QFileDialog::getSaveFileName(&window_, Text::tr("Экспорт в CSV"),
                                                        suggested(), kCsvFilter);
            if (path.isEmpty()) return;
            // "out" becomes "out.csv", while "out.txt" keeps the suffix that was typed.
            if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
            exportCsv(path);
        });
    actions_.importCsv =
        commandOn(window, Text::tr("&Импорт из CSV…"), {}, Qt::WindowShortcut, *this, [this] {
            if (session_.shown() < 0) return;
            const QString path = QFileDialog::getOpenFileName(&window_, Text::tr("Импорт из CSV"),
                                                              QDir::currentPath(), kCsvFilter);
            if (!path.isEmpty()) importCsv(path);
        });
}

bool TableTransfer::exportCsv(const QString& path) {
    const int k = session_.shown();
    if (k < 0) return false;
    // A cell still being edited is committed first, so that the file holds what the user sees.
    table_.commitEdit();
    const TableChoice& choice = tableChoice(k);
    const TStringGrid& grid = table_.grid();
    // The writer answers with the reason of a failure, and an empty text means that the file was
    // written.
    if (const QString failed = writeWindowOutput(path, csvOf(choice, grid)); !failed.isEmpty()) {
        status_.setMessage(Text::tr("CSV не записан: %1.").arg(failed));
        return false;
    }
    // The grid ends with its input row, which the CSV leaves out.
    status_.setMessage(Text::tr("«%1» в %2: строк %3.")
                           .arg(itemText(choice), QDir::toNativeSeparators(path))
                           .arg(grid.RowCount() - 1));
    return true;
}

// The result's read stays false for each early return; once it is true the header was usable, even
// if no row was taken.
TableTransfer::Imported TableTransfer::importCsv(const QString& path) {
    Imported imported;
    const int k = session_.shown();
    if (k < 0) return imported;
    table_.commitEdit();
    const TableChoice& choice = tableChoice(k);
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        status_.setMessage(
            Text::tr("Не импортировано: «%1» не открылся (%2).").arg(name, file.errorString()));
        return imported;
    }
    const CsvText csv = readCsv(file.readAll());
    if (csv.rows.isEmpty()) {
        status_.setMessage(Text::tr("Не импортировано: «%1» пуст.").arg(name));
        return imported;
    }
    const std::vector<int> columns = columnsOf(csv.rows.front(), choice, imported.unknown);
    // At this point imported.unknown already names the unmatched titles, so the caller gets them
    // with the refusal too.
    if (std::all_of(columns.begin(), columns.end(), [](int col) { return col < 0; })) {
        status_.setMessage(Text::tr("Не импортировано: ни один столбец «%1» не назван как "
                                    "столбец таблицы «%2» (%3).")
                               .arg(name, itemText(choice), quotedList(csv.rows.front())));
        return imported;
    }
    imported.read = true;

    // The rows with something under a column of the table; the others are refused, blank
    // lines passed over.
    std::vector<int> rows;
    // Record 0 is the header. A file with nothing else adds no rows and still counts as read.
    for (int line = 1; line < csv.rows.size(); ++line) {
        const QStringList& fields = csv.rows[line];
        bool held = false;
        bool blank = true;
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].isEmpty()) continue;
            blank = false;
            // A record may be longer than the header; its extra fields have no column. With
            // columns {2, -1}, "a;x" is taken, ";x" is refused, and ";" is blank and not counted.
            if (i < static_cast<int>(columns.size()) && columns[static_cast<std::size_t>(i)] >= 0) {
                held = true;
            }
        }
        if (held) {
            rows.push_back(line);
        } else if (!blank) {
            ++imported.refused;
        }
    }

    TStringGrid& grid = table_.grid();
    GridModel& model = table_.gridModel();
    // Before the input row, which stays last.
    int at = grid.RowCount();
    // Only a last row with all cells empty counts as the input row. With 5 rows and row 4 empty,
    // new rows start at 4 and push it down; if row 4 holds text, they start at 5.
    if (at > 0) {
        bool inputRow = true;
        for (int col = 0; col < grid.ColCount(); ++col)
            inputRow &= grid.CellView(col, at - 1).empty();
        if (inputRow) --at;
    }
    TStringGridView::PasteResult cells;
    if (!rows.empty()) {
        // One turn of the event loop: the rows and their cells are one undo step.
        grid.insertRows(at, static_cast<int>(rows.size()));
        // Skipped records leave no gaps: with rows {1, 3} and at = 4, record 1 fills row 4 and
        // record 3 fills row 5.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QStringList& fields = csv.rows[rows[i]];
            const int row = at + static_cast<int>(i);
            for (int f = 0; f < fields.size() && f < static_cast<int>(columns.size()); ++f) {
                const int col = columns[static_cast<std::size_t>(f)];
                if (col < 0 || fields[f].isEmpty()) continue;
                QString text = fields[f];
                // The characters are removed before the cell is set. dropped collects each of them
                // once for the whole import, while shortened counts the cells affected.
                if (const QString missing = charactersWithoutCode(text); !missing.isEmpty()) {
                    for (const QChar c : missing) {
                        if (!cells.dropped.contains(c)) cells.dropped += c;
                    }
                    text = withoutCharactersWithoutCode(text);
                    ++cells.shortened;
                }
                // A refused cell does not stop the import: its row stays with the other fields,
                // and the first refused text is kept for the report.
                if (!model.setData(model.index(row, col), text)) {
                    if (cells.refused++ == 0) cells.firstRefused = text;
                }
            }
        }
        // Marks are read after all fields are in, so that no half-filled row is judged. A mark
        // that is only a warning does not count as left out.
        for (int row = at; row < at + static_cast<int>(rows.size()); ++row) {
            const RowMark& mark = model.markOf(row);
            if (!mark.text.isEmpty() && !mark.warning) ++imported.leftOutBySave;
        }
        table_.goToRow(at);
    }
    // Counts the rows inserted, including those in which some cells were refused.
    imported.taken = static_cast<int>(rows.size());

    // The status line gets one message, joined from the parts that apply, because separate calls
    // would replace one another.
    QStringList said{Text::tr("Импорт из «%1»: добавлено строк %2.")
                         .arg(QFileInfo(path).fileName())
                         .arg(imported.taken)};
    if (imported.leftOutBySave > 0) {
        said.push_back(Text::tr("Из них сохранение оставит без записи %1 (строки "
                                "отмечены).")
                           .arg(imported.leftOutBySave));
    }
    if (imported.refused > 0) {
        said.push_back(Text::tr("Не взято строк %1: в них ничего нет под столбцами "
                                "таблицы.")
                           .arg(imported.refused));
    }
    if (!imported.unknown.isEmpty()) {
        said.push_back(Text::tr("Столбцы без места в таблице не взяты: %1.")
                           .arg(quotedList(imported.unknown)));
    }
    if (const QString report = pasteReport(cells); !report.isEmpty()) said.push_back(report);
    status_.setMessage(said.join(' '));
    return imported;
}
