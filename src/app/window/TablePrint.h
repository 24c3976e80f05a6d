#pragma once

#include <QAction>
#include <QObject>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/window/parts/PrintedPages.h"
#include "platform/widgets/GridView.h"

class StatusLine;
class TableSession;

// Printing the shown table as the data grid shows it (its filter and sort applied, rows
// whose cells are all empty left out), on a printer or into a PDF file, under the table's
// name, the folder, the date and the page numbers (see PrintedPages.h). A long print shows
// its progress; more than kMostRows rows are refused with the reason, since thousands of
// pages are no printout anyone reads.
//
// Needs the window (its dialogs and the progress over it), the data grid, the session (which
// table is shown) and the status line (what was printed, or why not); all must outlive it.
// The form owns it; the actions are the window's.
class TablePrint : public QObject {
  public:
    TablePrint(QWidget& window, TStringGridView& table, const TableSession& session,
               StatusLine& status);

    static constexpr int kMostRows = 100'000;

    struct Actions {
        QAction* print;  // Ctrl+P: the print dialog, then the printer
        QAction* pdf;    // a file dialog, then exportPdf
    };
    const Actions& actions() const { return actions_; }

    // Writes the PDF of the shown rows to path, replacing a file there whole (or leaving it
    // as it was). Says in the status line what it did; returns whether it wrote.
    bool exportPdf(const QString& path);

  private:
    void print();
    // The rows to print, or nullopt (said in the status line) when there are too many.
    std::optional<PrintedTable> shownTable();
    int paint(const PrintedTable& printed, QPagedPaintDevice& device);

    QWidget& window_;
    TStringGridView& table_;
    const TableSession& session_;
    StatusLine& status_;
    Actions actions_;
};
