#pragma once

#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A table laid out on pages: on each page a heading (the table's name, its folder and the
// date), the column titles, as many rows as fit, and the page's number of all. Columns share
// the page's width as the grid's widths share the grid's; a text wider than its cell ends in
// "…", so that every row is one line and the pages can be counted before they are painted.
struct PrintedTable {
    QString name;
    QString folder;
    QString date;
    QStringList titles;
    std::vector<int> widths;  // one per title, in the grid's pixels
    int rows = 0;
    std::function<QStringList(int row)> texts;  // the cells of printed row 0 <= row < rows
};

// Whether table reads better across the page than down it: its columns would be squeezed
// on a portrait page.
bool printsAcross(const PrintedTable& table);

// Paints table on device, page after page, from the page device is on; pageDone(page, pages)
// is called after each. Returns the number of pages, or 0 if nothing could be painted on
// device (a printer that cannot be opened).
int printTable(const PrintedTable& table, QPagedPaintDevice& device,
               const std::function<void(int page, int pages)>& pageDone = {});
