/*
 * Prints the shown table or exports it to PDF. Both commands first go through shownTable, which
 * turns the grid, in the view's order, into a PrintedTable: titles, widths and a function that
 * gives the texts of one row on demand. They then prepare a device, a printer or a PDF writer into
 * memory, and hand it to paint, which returns the number of pages. Zero pages counts as failure in
 * both, and the outcome goes to the status line. The texts are read from the live grid while
 * painting, so the grid must not change between shownTable and the end of paint.
 */
#include "app/window/TablePrint.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>
#include <vector>

#include "app/TableChoices.h"
#include "app/TableTexts.h"
#include "app/window/TableSession.h"
#include "app/window/parts/Command.h"
#include "app/window/parts/LongWork.h"
#include "app/window/parts/StatusLine.h"
#include "app/window/parts/WindowOutput.h"
#include "platform/SysUtils.h"
#include "platform/widgets/TextCodec.h"
#include "storage/Progress.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(TablePrint)
};

// Shared by the PDF and the printer; the numbers carry no unit, so each use has to pass Millimeter
// with them.
const QMarginsF kMarginsMm{12, 12, 12, 12};

}  // namespace

TablePrint::TablePrint(QWidget& window, TStringGridView& table, const TableSession& session,
                       StatusLine& status)
    : window_(window), table_(table), session_(session), status_(status) {
    actions_.print = commandOn(window, Text::tr("&Печать…"), {QKeySequence::Print},
                               Qt::WindowShortcut, *this, [this] { print(); });
    actions_.pdf =
        commandOn(window, Text::tr("Экспорт в P&DF…"), {}, Qt::WindowShortcut, *this, [this] {
            const int k = session_.shown();
            if (k < 0) return;
            // The name offered is the table's file name with its last suffix replaced, in the
            // current folder: "a.b.csv" gives "a.b.pdf".
            const QString suggested = QDir::current().filePath(
                QFileInfo(QString::fromUtf8(tableChoice(k).table->file)).completeBaseName() +
                QStringLiteral(".pdf"));
            QString path = QFileDialog::getSaveFileName(&window_, Text::tr("Экспорт в PDF"),
                                                        suggested, QStringLiteral("PDF (*.pdf)"));
            if (path.isEmpty()) return;
            // Only a name with no suffix gets one: "report" becomes "report.pdf", while
            // "report.txt" is kept as typed.
            if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
            exportPdf(path);
        });
}

// Gives nothing when no table is shown or when too many rows are; only the second case leaves a
// message. The open cell is committed first so that its new text is printed too.
std::optional<PrintedTable> TablePrint::shownTable() {
    table_.commitEdit();
    const int k = session_.shown();
    if (k < 0) return std::nullopt;
    const TableChoice& choice = tableChoice(k);
    const TStringGrid& grid = table_.grid();
    GridProxy& proxy = table_.gridProxy();
    // The grid rows in the view's order, as many as it shows.
    auto rows = std::make_shared<std::vector<int>>();
    const int shown = proxy.rowCount();
    // View positions are turned into grid rows, skipping negative ones and empty rows. If the view
    // shows grid rows 7, 5 and 2 and row 5 is empty, the list becomes 7, 2. The limit below is
    // checked against this list, so empty rows don't count towards it, and exactly kMostRows rows
    // still print.
    for (int viewRow = 0; viewRow < shown; ++viewRow) {
        const int row = proxy.gridRow(viewRow);
        if (row >= 0 && !isEmptyRow(grid, row)) rows->push_back(row);
    }
    if (rows->size() > static_cast<std::size_t>(kMostRows)) {
        status_.setMessage(Text::tr("Не напечатано: показано строк %1, печатается не "
                                    "больше %2. Отберите строки поиском с фильтром "
                                    "или выгрузите таблицу в CSV.")
                               .arg(rows->size())
                               .arg(kMostRows));
        return std::nullopt;
    }
    PrintedTable printed;
    printed.name = itemText(choice);
    printed.folder = QDir::toNativeSeparators(QDir::currentPath());
    printed.date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    std::vector<bool> flags;
    // Titles, widths and flags are filled in step, so one column number indexes all three.
    for (int col = 0; col < choice.columns; ++col) {
        printed.titles.push_back(titleText(choice, col));
        printed.widths.push_back(grid.ColWidths(col));
        flags.push_back(table_.gridModel().isFlag(col));
    }
    printed.rows = static_cast<int>(rows->size());
    // This function is called after shownTable has returned, so it shares ownership of the row
    // list and copies the flags and column count; the grid alone is held by reference. i counts
    // printed rows, not grid rows: with the list 7, 2, i = 1 reads grid row 2.
    printed.texts = [&grid, rows, flags, columns = choice.columns](int i) {
        const int row = (*rows)[static_cast<std::size_t>(i)];
        QStringList texts;
        for (int col = 0; col < columns; ++col) {
            const AnsiString& cell = grid.Cells(col, row);
            // A flag reads as its check box shows it.
            if (flags[static_cast<std::size_t>(col)]) {
                // Only "1", with or without blanks around it, reads as yes; an empty cell reads as
                // no.
                texts.push_back(Trim(cell) == "1" ? Text::tr("да") : Text::tr("нет"));
            } else {
                texts.push_back(toQString(cell));
            }
        }
        return texts;
    };
    return printed;
}

int TablePrint::paint(const PrintedTable& printed, QPagedPaintDevice& device) {
    // The work note lives until the function returns, so it covers the whole printing, during
    // which each page reports its progress.
    const LongWork work(window_, table_, Text::tr("Печать «%1»…").arg(printed.name));
    return printTable(printed, device, [](int page, int pages) {
        reportProgress(static_cast<std::size_t>(page), static_cast<std::size_t>(pages));
    });
}

bool TablePrint::exportPdf(const QString& path) {
    const std::optional<PrintedTable> printed = shownTable();
    if (!printed) return false;
    // The document is built in memory first, so a failed painting leaves the file at path
    // untouched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        // The inner block destroys the writer before the buffer's bytes are taken, so that the
        // document is finished by then.
        QPdfWriter pdf(&buffer);
        pdf.setTitle(printed->name);
        pdf.setCreator(QCoreApplication::applicationName());
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4),
                        printsAcross(*printed) ? QPageLayout::Landscape : QPageLayout::Portrait,
                        kMarginsMm, QPageLayout::Millimeter));
        pages = paint(*printed, pdf);
    }
    if (pages == 0) {
        status_.setMessage(Text::tr("PDF не создан."));
        return false;
    }
    // An empty string means the bytes were written; otherwise it holds the reason, which is shown.
    if (const QString failed = writeWindowOutput(path, buffer.data()); !failed.isEmpty()) {
        status_.setMessage(Text::tr("PDF не записан: %1.").arg(failed));
        return false;
    }
    status_.setMessage(Text::tr("«%1» в %2: строк %3, страниц %4.")
                           .arg(printed->name, QDir::toNativeSeparators(path))
                           .arg(printed->rows)
                           .arg(pages));
    return true;
}

void TablePrint::print() {
    const std::optional<PrintedTable> printed = shownTable();
    if (!printed) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(printed->name);
    // Orientation and margins are set before the dialog opens, so it starts from them and the
    // clerk's own choices there come last. Cancelling prints nothing and leaves the status line as
    // it was.
    printer.setPageOrientation(printsAcross(*printed) ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
    printer.setPageMargins(kMarginsMm, QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, &window_);
    dialog.setWindowTitle(Text::tr("Печать «%1»").arg(printed->name));
    if (dialog.exec() != QDialog::Accepted) return;
    const int pages = paint(*printed, printer);
    status_.setMessage(pages == 0 ? Text::tr("Принтер не открылся: ничего не напечатано.")
                                  : Text::tr("«%1» напечатана: строк %2, страниц %3.")
                                        .arg(printed->name)
                                        .arg(printed->rows)
                                        .arg(pages));
}
