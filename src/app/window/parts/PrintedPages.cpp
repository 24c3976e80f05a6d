/*
 * Lays a table out in the units of the paint device and paints it page by page. Fonts are measured
 * against that device first; column edges, rows per page and the page count follow from this
 * before anything is drawn, so each footer can give the total. Every page then repeats heading,
 * titles, its share of the rows, ruled lines and footer. The choice of orientation stands apart:
 * it looks at the grid's pixel widths and needs no device.
 */
#include "app/window/parts/PrintedPages.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <numeric>

namespace {

// Gives code outside a QObject a tr(); the name inside is the context translations are looked up
// under.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(PrintedPages)
};

// A grid wider than this many of its pixels is printed across an A4 page.
constexpr int kWidestDown = 900;

struct Metrics {
    double lineHeight;
    double rowHeight;
    double padding;
};

QFont fontFor(double points, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace

bool printsAcross(const PrintedTable& table) {
    return std::accumulate(table.widths.begin(), table.widths.end(), 0) > kWidestDown;
}

int printTable(const PrintedTable& table, QPagedPaintDevice& device,
               const std::function<void(int page, int pages)>& pageDone) {
    QPainter painter;
    if (!painter.begin(&device)) return 0;
    const QFont nameFont = fontFor(12, true);
    const QFont textFont = fontFor(8);
    const QFont titleFont = fontFor(8, true);
    // Measured for the device: metrics without it would follow the screen's resolution and
    // misplace everything on paper.
    const QFontMetricsF nameMetrics(nameFont, &device);
    const QFontMetricsF textMetrics(textFont, &device);
    const double pageWidth = device.width();
    const double pageHeight = device.height();
    const Metrics m{textMetrics.height(), textMetrics.height() * 1.5, textMetrics.height() * 0.3};

    // The cells' left edges, the columns sharing the page as they share the grid.
    const double total = std::max(1, std::accumulate(table.widths.begin(), table.widths.end(), 0));
    // One edge more than there are columns: widths 100 and 300 on a page 800 wide give 0, 200,
    // 800. The minimum of 1 in total avoids dividing by zero.
    std::vector<double> left{0};
    for (const int width : table.widths) left.push_back(left.back() + pageWidth * width / total);

    const double headingHeight = nameMetrics.height() + m.lineHeight * 1.8;
    const double bodyTop = headingHeight + m.rowHeight;
    const double footerHeight = m.lineHeight * 2;
    // At least one row, even on a page too short for it, since the page count divides by this.
    const int perPage =
        std::max(1, static_cast<int>((pageHeight - bodyTop - footerHeight) / m.rowHeight));
    // Rounded up: 101 rows at 50 a page make (101 + 49) / 50 = 3 pages. No rows still make one
    // page.
    const int pages = std::max(1, (table.rows + perPage - 1) / perPage);

    const QPen line(QColor(0x90, 0x90, 0x90), 0);
    // Elides by the painter's current font, so the font must be set before the call; col needs an
    // edge on both sides in left.
    const auto cellText = [&](const QString& text, int col, double top) {
        const QRectF cell(left[col] + m.padding, top, left[col + 1] - left[col] - 2 * m.padding,
                          m.rowHeight);
        painter.drawText(
            cell, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(cell.width())));
    };
    for (int page = 0; page < pages; ++page) {
        // The painter's begin has already opened the first page.
        if (page > 0 && !device.newPage()) break;
        painter.setPen(Qt::black);
        painter.setFont(nameFont);
        painter.drawText(QRectF(0, 0, pageWidth, nameMetrics.height()), Qt::AlignLeft, table.name);
        painter.setFont(textFont);
        painter.drawText(QRectF(0, nameMetrics.height(), pageWidth, m.lineHeight), Qt::AlignLeft,
                         Text::tr("Папка: %1").arg(table.folder));
        painter.drawText(QRectF(0, nameMetrics.height(), pageWidth, m.lineHeight), Qt::AlignRight,
                         table.date);

        const double titlesTop = headingHeight;
        painter.fillRect(QRectF(0, titlesTop, pageWidth, m.rowHeight), QColor(0xE8, 0xE8, 0xE8));
        painter.setFont(titleFont);
        for (int col = 0; col < table.titles.size(); ++col) {
            cellText(table.titles[col], col, titlesTop);
        }
        painter.setFont(textFont);
        const int first = page * perPage;
        const int last = std::min(table.rows, first + perPage);
        for (int row = first; row < last; ++row) {
            const double top = bodyTop + (row - first) * m.rowHeight;
            const QStringList texts = table.texts(row);
            for (int col = 0; col < texts.size() && col < table.titles.size(); ++col) {
                cellText(texts[col], col, top);
            }
        }
        // A short last page is ruled only down to its last row.
        const double bottom = bodyTop + (last - first) * m.rowHeight;
        painter.setPen(line);
        // The half unit of slack keeps the bottom line when repeated adding of rowHeight lands
        // slightly past bottom.
        for (double y = titlesTop; y <= bottom + 0.5; y += m.rowHeight) {
            painter.drawLine(QPointF(0, y), QPointF(pageWidth, y));
        }
        for (const double x : left) painter.drawLine(QPointF(x, titlesTop), QPointF(x, bottom));
        if (table.rows == 0) {
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, bodyTop, pageWidth, m.rowHeight), Qt::AlignCenter,
                             Text::tr("Нет строк"));
        }

        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, pageHeight - m.lineHeight, pageWidth, m.lineHeight),
                         Qt::AlignRight, Text::tr("Страница %1 из %2").arg(page + 1).arg(pages));
        if (pageDone) pageDone(page + 1, pages);
    }
    painter.end();
    return pages;
}
